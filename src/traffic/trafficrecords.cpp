/*
 * Turns the service's JSON answers about traffic into records. Connections decode straight into
 * their public type, while history first lands in private wire structs, because its time stamps
 * arrive as texts, and is then copied visit by visit with each stamp read by rfc3339. A visit hash
 * and an addition that stops at the integer limits serve code that groups or sums these records.
 */
#include "trafficrecords.h"

#include "model/internetdate.h"

#include <QHash>

namespace {

// A visit as it comes over the wire: the time stamps are texts until read.
struct SiteVisitWire
{
    QString host;
    QString addr;
    qint64 port = 0;
    QString network;
    QString route;
    std::optional<QString> first;
    std::optional<QString> last;
    qint64 count = 0;
    qint64 up = 0;
    qint64 down = 0;
};

struct HistoryWire
{
    // Stays unset when the answer has no list, which decodeHistory keeps apart from an empty one.
    std::optional<QList<SiteVisitWire>> visits;
};

} // namespace

template <>
struct JsonFields<SiteVisitWire>
{
    using V = SiteVisitWire;
    static constexpr auto fields = std::make_tuple(
        json::defaulted("host", &V::host), json::defaulted("addr", &V::addr), json::defaulted("port", &V::port),
        json::defaulted("network", &V::network), json::defaulted("route", &V::route), json::field("first", &V::first),
        json::field("last", &V::last), json::defaulted("count", &V::count), json::defaulted("up", &V::up),
        json::defaulted("down", &V::down));
};

template <>
struct JsonFields<HistoryWire>
{
    static constexpr auto fields = std::make_tuple(json::field("visits", &HistoryWire::visits));
};

std::optional<QDateTime> rfc3339(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    QString s = *text;
    const qsizetype dot = s.indexOf(u'.');
    if (dot >= 0) {
        qsizetype end = dot + 1;
        while (end < s.size() && s.at(end).isNumber())
            ++end;
        // Cuts the dot and its digits but keeps the zone: "12:00:00.123456Z" becomes "12:00:00Z".
        s.remove(dot, end - dot);
    }
    return parseInternetDateTime(s);
}

ConnectionsBody decodeConnections(const QByteArray& body)
{
    return decodeJson<ConnectionsBody>(body);
}

HistoryBody decodeHistory(const QByteArray& body)
{
    const HistoryWire wire = decodeJson<HistoryWire>(body);
    HistoryBody out;
    if (!wire.visits)
        return out;
    QList<SiteVisit> visits;
    visits.reserve(wire.visits->size());
    // Hosts are lowercased here, so visits differing only in case carry the same host.
    for (const SiteVisitWire& w : *wire.visits)
        visits.append(SiteVisit{w.host.toLower(), w.addr, w.port, w.network, w.route, rfc3339(w.first),
                                rfc3339(w.last), w.count, w.up, w.down});
    out.visits = std::move(visits);
    return out;
}

size_t qHash(const SiteVisit& v, size_t seed)
{
    // A missing stamp hashes as -2^62 milliseconds, far outside real dates, so it does not mix
    // with the epoch's 0.
    const auto stamp = [](const std::optional<QDateTime>& t) { return t ? t->toMSecsSinceEpoch() : qint64(-1) << 62; };
    return qHashMulti(seed, v.host, v.addr, v.port, v.network, v.route, stamp(v.first), stamp(v.last), v.count, v.up,
                      v.down);
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // Only operands of the same sign can overflow, so the sign of b alone tells which limit was
    // passed.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}
