/*
 * Maps the reply's records to and from JSON and derives what the screens show from them. The field
 * tables feed the codec; the functions below are independent of each other and work on decoded
 * records, mostly through optionals that tell an absent field from an empty one. State names are
 * matched exactly, and an unfamiliar one falls to the last return.
 */
#include "ownserver.h"

#include "core/jsoncodec.h"
#include "design/controls/quibtheme.h"
#include "model/countries.h"

#include <QHash>
#include <QTextBoundaryFinder>

template <> struct JsonFields<OwnSocks5>
{
    static constexpr auto fields =
        std::make_tuple(json::field("host", &OwnSocks5::host), json::field("port", &OwnSocks5::port),
                        json::field("user", &OwnSocks5::user), json::field("password", &OwnSocks5::password));
};

template <> struct JsonFields<OwnServer>
{
    static constexpr auto fields = std::make_tuple(
        json::field("nodeId", &OwnServer::nodeId), json::field("name", &OwnServer::name),
        json::field("country", &OwnServer::country), json::field("host", &OwnServer::host),
        json::field("protocols", &OwnServer::protocols), json::field("state", &OwnServer::state),
        json::field("pinned", &OwnServer::pinned), json::field("socks", &OwnServer::socks));
};

template <> struct JsonFields<OwnBody>
{
    static constexpr auto fields = std::make_tuple(json::field("servers", &OwnBody::servers));
};

JSON_RECORD_CODEC(OwnSocks5)
JSON_RECORD_CODEC(OwnServer)
JSON_RECORD_CODEC(OwnBody)

namespace {

const QByteArray unreserved = "-._~";

// Keeps a separator inside a user name or password from splitting the URL: "p@s:1" becomes
// "p%40s%3A1".
QString percentEncoded(const QString& text)
{
    // Letters and digits of ASCII and "-._~" stay; everything else goes as its UTF-8 bytes.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(unreserved));
}

// The tab needs its own test because Unicode files it under control characters. Line breaks do not
// count, while a no-break space does.
bool isHorizontalSpace(char32_t c)
{
    return c == U'\t' || QChar::category(c) == QChar::Separator_Space;
}

} // namespace

QString describe(const OwnSocks5& socks)
{
    // The three arguments are filled in one pass, so a "%3" inside the host is left as it is.
    return QStringLiteral("OwnSocks5(%1:%2, user: %3, password: ***)")
        .arg(socks.host, QString::number(socks.port), socks.user.value_or(QString()));
}

QDebug operator<<(QDebug debug, const OwnSocks5& socks)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << describe(socks);
    return debug;
}

// Hashes presence next to each optional's value, so an absent user and an empty one, which compare
// unequal, also feed different input. A field added to the struct belongs here too.
size_t qHash(const OwnSocks5& socks, size_t seed)
{
    return qHashMulti(seed, socks.host, socks.port, socks.user.value_or(QString()), socks.user.has_value(),
                      socks.password.value_or(QString()), socks.password.has_value());
}

size_t qHash(const OwnServer& s, size_t seed)
{
    seed = qHashMulti(seed, s.nodeId, s.name, s.country.value_or(QString()), s.country.has_value(),
                      s.host.value_or(QString()), s.host.has_value(), s.state);
    seed = qHashMulti(seed, s.protocols.value_or(QStringList()), s.protocols.has_value(),
                      s.pinned.value_or(false), s.pinned.has_value(), s.socks.has_value());
    return s.socks ? qHash(*s.socks, seed) : seed;
}

QString ownProfileId(qint64 nodeId)
{
    return QStringLiteral("own:") + QString::number(nodeId);
}

QString ownStateText(const QString& state)
{
    if (state == u"connected")
        return QStringLiteral("Подключён");
    if (state == u"down")
        return QStringLiteral("Не отвечает");
    if (state == u"unavailable")
        return QStringLiteral("Готовится");
    return QStringLiteral("Доступен");
}

QColor ownStateColor(const QString& state)
{
    const QuibPalette& p = QuibTheme::shared().palette();
    if (state == u"connected")
        return p.brand;
    if (state == u"down")
        return p.orange;
    return p.hint;
}

QString socksURL(const OwnSocks5& socks)
{
    QString userPart;
    if (socks.user && !socks.user->isEmpty()) {
        userPart = percentEncoded(*socks.user);
        // A password is written only after a non-empty user; without one the whole part before the
        // host is left out.
        if (socks.password && !socks.password->isEmpty())
            userPart += u':' + percentEncoded(*socks.password);
        userPart += u'@';
    }
    QString host = socks.host;
    if (host.contains(u':') && !host.startsWith(u'['))
        host = u'[' + host + u']';
    return QStringLiteral("socks5://") + userPart + host + u':' + QString::number(socks.port);
}

// A two-character country wins, in either case: "de" is looked up as "DE". With another length, or
// no country, the name decides.
QString ownFlag(const OwnServer& server)
{
    if (server.country && server.country->size() == 2)
        return flagOf(server.country->toUpper());
    const QString flag = plainFlag(server.name);
    // A flag taken from the name's first characters ends where a character ends, so a
    // joined emoji is not cut after its first part.
    if (flag.isEmpty() || !server.name.startsWith(flag))
        return flag;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, server.name);
    graphemes.setPosition(flag.size());
    if (graphemes.isAtBoundary())
        return flag;
    // If the flag found is 2 UTF-16 units long but the joined emoji at the start takes 6, position
    // 2 is no boundary and the next one, 6, gives the whole emoji.
    return server.name.left(graphemes.toNextBoundary());
}

// With a flag of 4 units, "🇩🇪 Berlin " has 12: start moves from 4 to 5, end from 12 to 11, and the
// 6 units between them are "Berlin".
QString ownDisplayName(const QString& name)
{
    qsizetype start = leadingFlagLength(name);
    qsizetype end = name.size();
    while (start < end && isHorizontalSpace(name.at(start).unicode()))
        ++start;
    while (end > start && isHorizontalSpace(name.at(end - 1).unicode()))
        --end;
    // Nothing but a flag or spaces: the name is returned untrimmed, so a non-empty name never
    // turns blank.
    if (start == end)
        return name;
    return name.mid(start, end - start);
}
