#pragma once
// Believable service state on top of FakeService, for manual runs and screenshots:
// a logged-in account, a few dozen servers in several countries, settings, and a
// connect/disconnect that walks through the tunnel states.

#include "fakeservice.h"

#include <QJsonObject>
#include <QTimer>

class DemoService : public QObject
{
    Q_OBJECT
public:
    explicit DemoService(FakeService& service, QObject* parent = nullptr);

    // How long each step of connecting takes.
    void setStepMs(int ms) { m_stepMs = ms; }

private:
    QByteArray status() const;
    QByteArray profiles() const;
    QByteArray probe() const;
    void connectTo(const QString& name);
    void disconnectNow();
    void advance();

    FakeService& m_service;
    QJsonObject m_settings;
    QString m_state = QStringLiteral("offline");
    QString m_profile;
    QString m_pick; // what the client asked for: a server, "country:XX", or empty for automatic
    bool m_loggedIn = true;
    quint64 m_up = 0;
    quint64 m_down = 0;
    QString m_since;
    int m_stepMs = 1200;
    QTimer m_steps;
    QTimer m_traffic;
};
