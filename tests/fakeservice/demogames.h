#pragma once
// The demo service's games and apps: a game catalog with a few games installed and one
// running, game mode that the status reports while it is on, the apps that may go past
// the tunnel, and icons for most of them (one app's icon is missing, one is not square).
// Asked for a long list of apps, it goes on with that many made-up ones.

#include "fakeservice.h"

#include <QJsonObject>
#include <QObject>
#include <QSet>

class DemoGames : public QObject
{
    Q_OBJECT
public:
    DemoGames(FakeService& service, int appCount = 0, QObject* parent = nullptr);

    // Adds the game part to a status report while game mode is on; the ping figures
    // only while the tunnel is up.
    void addTo(QJsonObject& status, bool connected) const;

    // An icon as the service sends it: a PNG of the given size.
    static QByteArray iconPng(const QString& id, int width, int height);

private:
    QByteArray games() const;
    QByteArray apps() const;

    FakeService& m_service;
    int m_appCount;
    bool m_enabled = true;
    QSet<QString> m_direct;
    mutable int m_tick = 0;
};
