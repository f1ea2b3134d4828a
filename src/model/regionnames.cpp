#include "regionnames.h"

#include <QHash>

#include <unicode/locid.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

namespace {

bool plainCode(const QString& code)
{
    if (code.isEmpty() || code.size() > 8)
        return false;
    for (QChar c : code)
        if (c.unicode() > 0x7f || !c.isLetterOrNumber())
            return false;
    return true;
}

std::optional<QString> lookUp(const QString& code, const char* locale)
{
    const icu::Locale region("", code.toLatin1().constData());
    icu::UnicodeString text;
    region.getDisplayCountry(icu::Locale(locale), text);
    const QString out = QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
    // ICU falls back to the code itself when it has no name.
    if (out.isEmpty() || out.compare(code, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return out;
}

// Built once; uloc_getISOCountries lists only live two-letter codes, so retired ones
// (SU, YU, CS, AN …) never shadow the countries that replaced them.
const QHash<QString, QString>& countryByName()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> out;
        for (const char* const* code = uloc_getISOCountries(); *code; ++code) {
            const QString c = QString::fromLatin1(*code);
            if (const auto n = lookUp(c, "ru_RU"))
                out.insert(n->toLower(), c);
        }
        return out;
    }();
    return table;
}

} // namespace

std::optional<QString> regionnames::name(const QString& code, const char* locale)
{
    if (!plainCode(code))
        return std::nullopt;
    // A lookup walks ICU's resource tables; the titles on screen ask for the same few
    // names with every status report.
    thread_local QHash<QString, std::optional<QString>> named;
    const QString key = QLatin1String(locale) + QLatin1Char('/') + code;
    if (const auto it = named.constFind(key); it != named.cend())
        return *it;
    std::optional<QString> out = lookUp(code, locale);
    if (named.size() < 1024)
        named.insert(key, out);
    return out;
}

std::optional<QString> regionnames::codeForRussianName(const QString& lowerName)
{
    const auto& table = countryByName();
    const auto it = table.constFind(lowerName);
    if (it == table.cend())
        return std::nullopt;
    return *it;
}
