#pragma once
// Believable service state on top of FakeService, for manual runs and screenshots:
// a logged-in account, a few dozen servers in several countries, settings, and a
// connect/disconnect that walks through the tunnel states. Started logged out, it lets
// every way in succeed: the mailed code is always demoCode, a password or key works
// unless it is "wrong", and a QR login is approved on its third poll. DemoOptions picks
// the state it starts in and how it behaves (failing connects, long lists and the like).

#include "demonotices.h"
#include "demooptions.h"
#include "fakeservice.h"

#include <QJsonObject>
#include <QPointer>
#include <QTimer>

class DemoGames;
class DemoSettingsScreens;

class DemoService : public QObject
{
    Q_OBJECT
public:
    explicit DemoService(FakeService& service, const DemoOptions& options = {}, QObject* parent = nullptr);
    // Its handlers capture it: they leave the fake service with it, when the service is still there.
    ~DemoService() override;

    static inline const QString demoCode = QStringLiteral("123456");
    static inline const QString demoWords =
        QStringLiteral("river amber lantern cobalt meadow quiet falcon ember violet harbor tundra pixel");

    // How long each step of connecting takes.
    void setStepMs(int ms) { m_stepMs = ms; }
    void setLoggedIn(bool in) { m_loggedIn = in; }
    bool loggedIn() const { return m_loggedIn; }

private:
    QByteArray status() const;
    QByteArray profiles() const;
    QByteArray probe() const;
    // The reply to a connect: an error when the demo's state makes it fail.
    FakeService::Reply connectTo(const QString& name);
    void goUp();
    bool pqAsked() const;
    void disconnectNow();
    void advance();
    void serveLogins();
    FakeService::Reply logIn();

    FakeService& m_service;
    const DemoOptions m_options;
    QList<std::pair<QString, QString>> m_servers; // name, address
    // The fake may go first (a test tears its service down before the demo).
    QPointer<FakeService> m_serviceAlive{&m_service};
    QJsonObject m_settings;
    DemoSettingsScreens* m_settingsScreens = nullptr;
    QString m_state = QStringLiteral("offline");
    QString m_profile;
    QString m_pick; // what the client asked for: a server, "country:XX", or empty for automatic
    bool m_loggedIn = true;
    int m_devicePolls = 0;
    int m_deviceCodes = 0;
    quint64 m_up = 0;
    quint64 m_down = 0;
    QString m_since;
    int m_pqFails = 0; // failed post-quantum set-ups of the connect under way
    int m_stepMs = 1200;
    QTimer m_steps;
    QTimer m_traffic;
    DemoNotices* m_notices = nullptr;
    DemoGames* m_games = nullptr;
};
