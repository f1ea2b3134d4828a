/*
 * Simulates network traffic and serves it as open connections, a journal of visits and a
 * split-tunnelling record. The constructor seeds the lists, and a timer then runs tick(), which
 * opens or closes a connection, grows the counters of the open ones and passes each increment to
 * visit(). The journal is an array of rows plus a hash from endpoint key to row index, and the two
 * must change together. Handlers and timer run on the same event loop, so they share this state
 * without locks.
 */
#include "demotraffic.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace {

// Inside this unnamed namespace the name hides the global Endpoint that fakeservice.h uses. After
// the closing brace both are visible, and a plain Endpoint would be ambiguous.
struct Endpoint
{
    const char* host;
    const char* addr;
    int port;
    const char* network;
    const char* route;
};

// endpoint() numbers these rows from 0 and tick() picks among them at random, so a row added here
// joins both. The row with an empty host is told apart in the journal by its address and port.
const Endpoint endpoints[] = {
    {"mail.example.com", "93.184.216.34", 443, "tcp", "direct"},
    {"shop.example.com", "93.184.216.35", 443, "tcp", ""},
    {"static.example.com", "93.184.216.36", 443, "udp", ""},
    {"chat.assistant.example", "198.51.100.7", 443, "tcp", "ai"},
    {"news.bbc.co.uk", "151.101.0.81", 443, "tcp", ""},
    {"video.cdn.example.net", "203.0.113.40", 443, "udp", ""},
    {"", "203.0.113.9", 53, "udp", "direct"},
    {"maps.yandex.com.tr", "213.180.204.1", 443, "tcp", "direct"},
    {"api.github.example.org", "140.82.112.5", 443, "tcp", ""},
};

QByteArray compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The upper end is left out, so random(0, size) is always a valid index, provided size is above 0.
qint64 random(qint64 from, qint64 to)
{
    return QRandomGenerator::global()->bounded(from, to);
}

QString keyOf(const QJsonObject& c)
{
    return c["host"].toString() + u'|' + c["addr"].toString() + u'|' + QString::number(c["port"].toInt());
}

// The i-th endpoint of a long list: the usual ones, then hosts of many sites.
QJsonObject endpoint(qsizetype i)
{
    const qsizetype usual = std::size(endpoints);
    if (i < usual) {
        const Endpoint& e = endpoints[i];
        return {
            {"host", e.host}, {"addr", e.addr}, {"port", e.port}, {"network", e.network}, {"route", e.route}};
    }
    static const char* const parts[] = {"www", "api", "cdn", "static", "img", "media", "auth", "mail"};
    static const char* const sites[] = {"example.com",   "example.net",   "example.org",  "shop.example",
                                        "news.example",  "video.example", "maps.example", "bank.example",
                                        "games.example", "music.example"};
    // Parts turn fastest, then sites, and each full round of 8 x 10 = 80 names adds a number to
    // the part, so hosts never repeat. For n = 85 the part is 85 % 8 = 5, "media", the round is 1
    // and the site is (85 / 8) % 10 = 0, which gives "media2.example.com".
    const qsizetype n = i - usual;
    const qsizetype partCount = std::size(parts), siteCount = std::size(sites);
    QString host = QString::fromLatin1(parts[n % partCount]);
    if (const qsizetype round = n / (partCount * siteCount); round > 0)
        host += QString::number(round + 1);
    host += u'.' + QString::fromLatin1(sites[(n / partCount) % siteCount]);
    // Protocol, port, address and route all derive from n, so the same index gives the same
    // endpoint on every call and finds its journal row again.
    const bool udp = n % 5 == 0;
    return {{"host", host},
            {"addr",
             QStringLiteral("%1.%2").arg(QLatin1String(n % 2 ? "198.51.100" : "203.0.113")).arg(1 + n % 254)},
            {"port", udp ? 3478 : 443},
            {"network", udp ? "udp" : "tcp"},
            {"route", n % 9 == 0 ? "direct" : ""}};
}

} // namespace

DemoTraffic::DemoTraffic(FakeService& service, int liveCount, int siteCount, QObject* parent)
    : QObject(parent), m_service(service)
{
    using Reply = FakeService::Reply;
    using Request = FakeService::Request;
    m_split = QJsonObject{{"enabled", true},
                          {"domains", QJsonArray{"example.ru", "bank.example"}},
                          {"cidrs", QJsonArray{"10.0.0.0/8"}}};
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    for (int i = 0; i < siteCount; ++i)
        visit(endpoint(i), random(2'000, 4'000'000), random(20'000, 90'000'000), now);
    // Both lists count from endpoint 0, so the seeded connections match the first seeded visits
    // when both are asked for.
    for (int i = 0; i < liveCount; ++i) {
        QJsonObject c = endpoint(i);
        c["up"] = random(200, 400'000);
        c["down"] = random(2'000, 9'000'000);
        m_live.append(c);
    }
    // Five rounds at once give the lists content before the first request, even when both counts
    // are 0.
    for (int i = 0; i < 5; ++i)
        tick();
    m_ticks.setInterval(1500);
    connect(&m_ticks, &QTimer::timeout, this, &DemoTraffic::tick);
    m_ticks.start();

    m_service.on(Endpoints::connections, [this](const Request&) { return Reply::json(connections()); });
    m_service.on(Endpoints::history, [this](const Request&) { return Reply::json(history()); });
    m_service.on(Endpoints::historyClear, [this](const Request&) {
        // Rows and index have to be emptied together, or a remembered index would point past the
        // end of the empty array. Connections still open come back with the next tick, counting
        // only traffic from then on.
        m_visits = QJsonArray();
        m_visitAt.clear();
        return Reply::json(R"({"ok":true})");
    });
    m_service.on(Endpoints::split, [this](const Request&) { return Reply::json(compact(m_split)); });
    m_service.on(Endpoints::splitWrite, [this](const Request& r) {
        const QJsonDocument doc = QJsonDocument::fromJson(r.body);
        if (!doc.isObject())
            return Reply::json(R"({"error":"bad request"})", 400);
        // The service keeps the keys it was sent; the ones left out keep their value.
        const QJsonObject sent = doc.object();
        // The merge goes one level deep: sending "domains" replaces that whole array, while
        // "cidrs" and "enabled" stay as they were.
        for (auto it = sent.begin(); it != sent.end(); ++it)
            m_split.insert(it.key(), it.value());
        return Reply::json(compact(m_split));
    });
}

// Opens a connection now and then, closes one now and then, moves every counter, and
// records each endpoint in the journal.
void DemoTraffic::tick()
{
    const qsizetype count = std::size(endpoints);
    // Below three connections one is always opened; from three to six the chance is one in three.
    // From seven up none is opened, so a long seeded list only shrinks until it is back under
    // seven.
    if (m_live.size() < 3 || (m_live.size() < 7 && random(0, 3) == 0)) {
        QJsonObject c = endpoint(random(0, count));
        c["up"] = 0;
        c["down"] = 0;
        m_live.append(c);
    } else if (random(0, 4) == 0) {
        // Reached only with three or more connections open, so there is always one to remove.
        m_live.removeAt(random(0, m_live.size()));
    }
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    for (qsizetype i = 0; i < m_live.size(); ++i) {
        QJsonObject c = m_live.at(i).toObject();
        const qint64 up = random(200, 40'000), down = random(2'000, 900'000);
        c["up"] = c["up"].toInteger() + up;
        c["down"] = c["down"].toInteger() + down;
        // toObject() returned a copy, so the new counters are lost unless the object is stored
        // back.
        m_live[i] = c;
        visit(c, up, down, now);
    }
}

// Adds the increments to the endpoint's row, creating the row on first sight. The up and down
// values are amounts since the last call, not totals; passing the connection's own counters would
// count earlier traffic again.
void DemoTraffic::visit(const QJsonObject& c, qint64 up, qint64 down, const QString& now)
{
    const QString key = keyOf(c);
    const qsizetype at = m_visitAt.value(key, -1);
    QJsonObject v = at >= 0 ? m_visits.at(at).toObject()
                            : QJsonObject{{"host", c["host"]},
                                          {"addr", c["addr"]},
                                          {"port", c["port"]},
                                          {"network", c["network"]},
                                          {"route", c["route"]},
                                          {"first", now},
                                          {"count", 1},
                                          {"up", 0},
                                          {"down", 0}};
    v["last"] = now;
    v["up"] = v["up"].toInteger() + up;
    v["down"] = v["down"].toInteger() + down;
    if (at >= 0) {
        m_visits[at] = v;
    } else {
        // The size before the append is the index of the new row, so this line must come first.
        // Indexes stay right because rows are only appended or all removed at once.
        m_visitAt.insert(key, m_visits.size());
        m_visits.append(v);
    }
}

QByteArray DemoTraffic::connections() const
{
    return compact(QJsonObject{{"connections", m_live}});
}

QByteArray DemoTraffic::history() const
{
    return compact(QJsonObject{{"visits", m_visits}});
}
