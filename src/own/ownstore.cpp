/*
 * Holds the list of own servers, announces real changes and turns profile ids into names. An id
 * such as "own:7" is parsed strictly and looked up by nodeId; lineTitle() falls back to the plain
 * title when that finds nothing.
 */
#include "ownstore.h"

#include "model/countries.h"
#include "own/ownserver.h"

#include <limits>

namespace {

// An optional sign and then decimal digits only: no spaces, no group separators.
// (Qt's own number parse forgives surrounding spaces.)
std::optional<qint64> wholeInteger(QStringView text)
{
    qsizetype i = 0;
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        ++i;
    if (i == text.size())
        return std::nullopt;
    quint64 magnitude = 0;
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const quint64 digit = c - u'0';
        // Checked before multiplying, so magnitude cannot pass the limit: after 922337203685477580
        // a positive number may take the digit 7 but not 8.
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    // The magnitude of the smallest qint64 does not fit a positive qint64, so that one value is
    // returned directly instead of being negated.
    if (negative)
        return magnitude == limit ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    return qint64(magnitude);
}

} // namespace

OwnStore& OwnStore::shared()
{
    // Not deleted, so the store is still there for objects that go while the program exits.
    static OwnStore* instance = new OwnStore;
    return *instance;
}

void OwnStore::setServers(QList<OwnServer> servers)
{
    if (servers == m_servers)
        return;
    m_servers = std::move(servers);
    Q_EMIT serversChanged();
}

std::optional<QString> OwnStore::title(const std::optional<QString>& profile) const
{
    static const QLatin1String prefix("own:");
    if (!profile || !profile->startsWith(prefix))
        return std::nullopt;
    const QStringView rest = QStringView(*profile).mid(prefix.size());
    if (rest.isEmpty())
        return std::nullopt;
    const std::optional<qint64> id = wholeInteger(rest);
    if (!id)
        return std::nullopt;
    for (const OwnServer& s : m_servers) {
        if (s.nodeId == *id)
            return s.name;
    }
    return std::nullopt;
}

QString OwnStore::lineTitle(const QString& server) const
{
    const std::optional<QString> own = title(server);
    if (!own)
        return plainTitle(server);
    // Not plainTitle: a name that starts with a country's flag would read as the country.
    return ownDisplayName(*own);
}
