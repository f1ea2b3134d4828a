#include "demotraffic.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace {

struct Endpoint
{
    const char* host;
    const char* addr;
    int port;
    const char* network;
    const char* route;
};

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

qint64 random(qint64 from, qint64 to)
{
    return QRandomGenerator::global()->bounded(from, to);
}

} // namespace

DemoTraffic::DemoTraffic(FakeService& service, QObject* parent) : QObject(parent), m_service(service)
{
    using Reply = FakeService::Reply;
    using Request = FakeService::Request;
    m_split = QJsonObject{{"enabled", true},
                          {"domains", QJsonArray{"example.ru", "bank.example"}},
                          {"cidrs", QJsonArray{"10.0.0.0/8"}}};
    for (int i = 0; i < 5; ++i)
        tick();
    m_ticks.setInterval(1500);
    connect(&m_ticks, &QTimer::timeout, this, &DemoTraffic::tick);
    m_ticks.start();

    m_service.on("GET", QStringLiteral("/api/connections"),
                 [this](const Request&) { return Reply::json(connections()); });
    m_service.on("GET", QStringLiteral("/api/history"),
                 [this](const Request&) { return Reply::json(history()); });
    m_service.on("POST", QStringLiteral("/api/history/clear"), [this](const Request&) {
        m_visits = QJsonArray();
        return Reply::json(R"({"ok":true})");
    });
    m_service.on("GET", QStringLiteral("/api/split"),
                 [this](const Request&) { return Reply::json(compact(m_split)); });
    m_service.on("POST", QStringLiteral("/api/split"), [this](const Request& r) {
        const QJsonDocument doc = QJsonDocument::fromJson(r.body);
        if (!doc.isObject())
            return Reply::json(R"({"error":"bad request"})", 400);
        // The service keeps the keys it was sent; the ones left out keep their value.
        const QJsonObject sent = doc.object();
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
    if (m_live.size() < 3 || (m_live.size() < 7 && random(0, 3) == 0)) {
        const Endpoint& e = endpoints[random(0, count)];
        m_live.append(QJsonObject{{"network", e.network},
                                  {"host", e.host},
                                  {"addr", e.addr},
                                  {"port", e.port},
                                  {"route", e.route},
                                  {"up", 0},
                                  {"down", 0}});
    } else if (random(0, 4) == 0) {
        m_live.removeAt(random(0, m_live.size()));
    }
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    for (qsizetype i = 0; i < m_live.size(); ++i) {
        QJsonObject c = m_live.at(i).toObject();
        const qint64 up = random(200, 40'000), down = random(2'000, 900'000);
        c["up"] = c["up"].toInteger() + up;
        c["down"] = c["down"].toInteger() + down;
        m_live[i] = c;

        qsizetype at = -1;
        for (qsizetype j = 0; j < m_visits.size(); ++j) {
            const QJsonObject v = m_visits.at(j).toObject();
            if (v["host"] == c["host"] && v["addr"] == c["addr"] && v["port"] == c["port"])
                at = j;
        }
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
        if (at >= 0)
            m_visits[at] = v;
        else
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
