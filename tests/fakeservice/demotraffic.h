#pragma once
// The demo service's traffic: connections that come and go with growing counters, a
// journal of visited endpoints that can be cleared, and a split-tunnelling state that
// keeps what the client writes.

#include "fakeservice.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

class DemoTraffic : public QObject
{
    Q_OBJECT
public:
    explicit DemoTraffic(FakeService& service, QObject* parent = nullptr);

private:
    QByteArray connections() const;
    QByteArray history() const;
    void tick();

    FakeService& m_service;
    QJsonArray m_live;
    QJsonArray m_visits;
    QJsonObject m_split;
    QTimer m_ticks;
};
