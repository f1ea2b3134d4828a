#pragma once
// A server's country, flag and display title, derived from its name. The service names
// servers for people: "🇩🇪 Берлин", "Германия 2", or anything else.

#include <QString>

#include <optional>

// Regional indicators, the emoji variation selector and any Emoji_Presentation scalar.
bool isFlagScalar(char32_t scalar);

// How much of `text` (in UTF-16 units) its leading flag emoji take, in whole characters as
// a reader sees them: a joined emoji (family, flag, keycap, skin tone) goes or stays as
// one, so what follows never starts with a joiner, a selector or half a flag.
qsizetype leadingFlagLength(const QString& text);

// "country:XX" → XX as written; two leading regional indicators → their letters;
// else the first word of the name looked up among Russian region names.
std::optional<QString> countryCode(const QString& name);

// The regional-indicator pair of a code ("de" → 🇩🇪).
QString flagOf(const QString& code);

// The country's flag, else the name's leading emoji, else 🌐.
QString plainFlag(const QString& name);

// The country's name in the interface language, else the name without its leading emoji.
QString plainTitle(const QString& name);
