#pragma once
// Region names from ICU's locale data.

#include <QString>

#include <optional>

namespace regionnames {

// The name of a region code in a locale ("ru_RU", "en_US"); none when ICU knows no name.
std::optional<QString> name(const QString& code, const char* locale);

// The live two-letter region code whose Russian name, lower-cased, is lowerName.
std::optional<QString> codeForRussianName(const QString& lowerName);

} // namespace regionnames
