/*
 * Turns the JSON of the connections and history replies into records, and supplies the hash, sum
 * and trim helpers that go with them. Connections decode straight into their public types. History
 * first decodes into wire structs that keep the time stamps as text; decodeHistory then
 * lower-cases the hosts and parses the stamps, so an unreadable stamp leaves only that stamp empty
 * and does not fail the reply.
 */
#include "trafficrecords.h"

#include "core/jsoncodec.h"

#include <QHash>

template <> struct JsonFields<ActiveConn>
{
    using C = ActiveConn;
    static constexpr auto fields =
        std::make_tuple(json::defaulted("network", &C::network), json::defaulted("host", &C::host),
                        json::defaulted("addr", &C::addr), json::defaulted("port", &C::port),
                        json::defaulted("route", &C::route), json::defaulted("up", &C::up),
                        json::defaulted("down", &C::down));
};

template <> struct JsonFields<ConnectionsBody>
{
    // The optional list goes through field() and the plain members above through defaulted(); a
    // new member has to follow the same split.
    static constexpr auto fields = std::make_tuple(json::field("connections", &ConnectionsBody::connections));
};

JSON_RECORD_CODEC(ActiveConn)
JSON_RECORD_CODEC(ConnectionsBody)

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
    std::optional<QList<SiteVisitWire>> visits;
};

// "yyyy-MM-ddTHH:mm:ss" and "Z" or a "+hh:mm" offset, nothing else; the instant in UTC.
// Read by hand: a journal poll holds thousands of these.
std::optional<QDateTime> internetDateTime(QStringView s)
{
    // Nineteen characters of date and time, then either "Z" (20) or a six-character offset (25).
    // The exact length also keeps the fixed positions read below within the text.
    if (s.size() != 20 && s.size() != 25)
        return std::nullopt;
    // Gives -1 as soon as a character is not an ASCII digit, so signs and blanks inside a number
    // are refused. At most four digits are read, so the int cannot overflow.
    const auto number = [&](qsizetype at, qsizetype len) {
        int value = 0;
        for (qsizetype i = at; i < at + len; ++i) {
            const char16_t c = s.at(i).unicode();
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    if (s.at(4) != u'-' || s.at(7) != u'-' || s.at(10) != u'T' || s.at(13) != u':' || s.at(16) != u':')
        return std::nullopt;
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    int offset = 0;
    if (s.size() == 20) {
        if (s.at(19) != u'Z')
            return std::nullopt;
    } else {
        const QChar sign = s.at(19);
        const int oh = number(20, 2), om = number(23, 2);
        if ((sign != u'+' && sign != u'-') || s.at(22) != u':' || oh < 0 || om < 0 || oh > 23 || om > 59)
            return std::nullopt;
        // Seconds east of UTC: "+03:30" gives (3 * 60 + 30) * 60 = 12600, "-03:30" gives -12600.
        offset = (oh * 60 + om) * 60 * (sign == u'-' ? -1 : 1);
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // Digits alone do not make a date: February 30, hour 24 and second 60 are turned away here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The text holds local time, so the offset is taken away: 12:00:00+03:30 becomes 08:30:00 UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-offset);
}

} // namespace

// Stands outside the unnamed namespace because a specialization has to be declared in a namespace
// that encloses its primary template.
template <> struct JsonFields<SiteVisitWire>
{
    using V = SiteVisitWire;
    static constexpr auto fields =
        std::make_tuple(json::defaulted("host", &V::host), json::defaulted("addr", &V::addr),
                        json::defaulted("port", &V::port), json::defaulted("network", &V::network),
                        json::defaulted("route", &V::route), json::field("first", &V::first),
                        json::field("last", &V::last), json::defaulted("count", &V::count),
                        json::defaulted("up", &V::up), json::defaulted("down", &V::down));
};

template <> struct JsonFields<HistoryWire>
{
    static constexpr auto fields = std::make_tuple(json::field("visits", &HistoryWire::visits));
};

std::optional<QDateTime> rfc3339(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    QString s = *text;
    // The reader accepts exact lengths only, so the fraction has to go first: "10:00:00.987Z"
    // becomes "10:00:00Z". It is cut, not rounded.
    const qsizetype dot = s.indexOf(u'.');
    if (dot >= 0) {
        qsizetype end = dot + 1;
        while (end < s.size() && s.at(end).isNumber())
            ++end;
        s.remove(dot, end - dot);
    }
    return internetDateTime(s);
}

ConnectionsBody decodeConnections(const QByteArray& body)
{
    return decodeJson<ConnectionsBody>(body);
}

HistoryBody decodeHistory(const QByteArray& body)
{
    const HistoryWire wire = decodeJson<HistoryWire>(body);
    HistoryBody out;
    // No list stays no list; callers can tell it from a list that is empty.
    if (!wire.visits)
        return out;
    // Filled by position below, so the values must follow the member order of SiteVisit.
    // Neighbouring members share types, and a swap would still compile.
    QList<SiteVisit> visits;
    visits.reserve(wire.visits->size());
    for (const SiteVisitWire& w : *wire.visits)
        visits.append(SiteVisit{w.host.toLower(), w.addr, w.port, w.network, w.route, rfc3339(w.first),
                                rfc3339(w.last), w.count, w.up, w.down});
    out.visits = std::move(visits);
    return out;
}

// Covers the same members as operator==, so equal visits get equal hashes. A member added to
// SiteVisit may be left out here, but one that comparison ignores must not be added.
size_t qHash(const SiteVisit& v, size_t seed)
{
    const auto stamp = [](const std::optional<QDateTime>& t) {
        // A missing stamp hashes as -2^62, far outside the milliseconds that four-digit years can
        // give.
        return t ? t->toMSecsSinceEpoch() : qint64(-1) << 62;
    };
    return qHashMulti(seed, v.host, v.addr, v.port, v.network, v.route, stamp(v.first), stamp(v.last),
                      v.count, v.up, v.down);
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // Only two numbers of the same sign can overflow, so the sign of b tells which limit was
    // passed: the maximum plus 1 stays the maximum.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

QString trimSpacesAndTabs(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    // Text made up of blanks alone moves from up to to, and the result is empty. In "ab \n"
    // nothing is cut at the end, because the scan stops at the line break.
    while (from < to && blank(text.at(from)))
        ++from;
    while (to > from && blank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}
