#pragma once
// The demo service's traffic: connections that come and go with growing counters, a
// journal of visited endpoints that can be cleared, and a split-tunnelling state that
// keeps what the client writes. Asked for long lists, it starts with that many open
// connections and visited sites.

#include "fakeservice.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

class DemoTraffic : public QObject
{
    Q_OBJECT
public:
    DemoTraffic(FakeService& service, int liveCount, int siteCount, QObject* parent = nullptr);

private:
    QByteArray connections() const;
    QByteArray history() const;
    void tick();
    void visit(const QJsonObject& connection, qint64 up, qint64 down, const QString& now);

    FakeService& m_service;
    QJsonArray m_live;
    QJsonArray m_visits;
    QHash<QString, qsizetype> m_visitAt; // by host, address and port
    QJsonObject m_split;
    QTimer m_ticks;
};
