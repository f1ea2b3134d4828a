#include "servercounts.h"

#include "platform/sharedhelpers.h"

namespace {
// one: 1, 21, 101…; few: 2–4, 22–24…; many: the rest, 11–14 included.
QString russian(qint64 n, const char* one, const char* few, const char* many)
{
    const qint64 tens = n % 100, units = n % 10;
    const char* word = many;
    if (units == 1 && tens != 11)
        word = one;
    else if (units >= 2 && units <= 4 && (tens < 12 || tens > 14))
        word = few;
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(word);
}

QString english(qint64 n, const char* one, const char* many)
{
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
