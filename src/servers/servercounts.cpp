/*
 * Joins a number with the noun form that fits it, and the overloads without a language flag ask
 * isEnglishUI() at each call, so a count that is already built keeps its language.
 */
#include "servercounts.h"

#include "core/l10n.h"
#include "platform/sharedhelpers.h"

namespace {
QString russian(qint64 n, const char* one, const char* few, const char* many)
{
    const PluralForm form = russianPlural(n);
    const char* word = form == PluralForm::one ? one : form == PluralForm::few ? few : many;
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(word);
}

QString english(qint64 n, const char* one, const char* many)
{
    // Just 1 takes the singular: 0 gives "0 servers" and 21 gives "21 servers".
    if (n == 1)
        return QStringLiteral("1 ") + QLatin1String(one);
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(many);
}
} // namespace

QString serversCount(qint64 n, bool englishUI)
{
    return englishUI ? english(n, "server", "servers") : russian(n, "сервер", "сервера", "серверов");
}

QString serversCount(qint64 n)
{
    return serversCount(n, isEnglishUI());
}

QString countriesCount(qint64 n, bool englishUI)
{
    return englishUI ? english(n, "country", "countries") : russian(n, "страна", "страны", "стран");
}

QString countriesCount(qint64 n)
{
    return countriesCount(n, isEnglishUI());
}
