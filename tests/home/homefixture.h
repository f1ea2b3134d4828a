#pragma once
// The app model in each home-screen phase, and PNG output.
#include "model/testmodel.h"

#include <QJsonObject>
#include <QObject>
#include <QWidget>

// The test model with the rest of the model's writers the home widgets read.
class HomeModel : public TestModel
{
public:
    using AppModel::setDownHistory;
    using AppModel::setProbing;
    using AppModel::setProfiles;
    using TestModel::TestModel;
};

struct HomeFixture
{
    QuietLooks looks;
    IsolatedDefaults defaults;
    ServiceFixture service;
    FakeClock clock;
    std::unique_ptr<HomeModel> make() { return std::make_unique<HomeModel>(*service.core, clock); }
};

// A test object whose every test function starts on a fresh fixture and model.
class HomeTestCase : public QObject
{
    Q_OBJECT
protected:
    std::unique_ptr<HomeFixture> m_fixture;
    std::unique_ptr<HomeModel> m_model;

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<HomeFixture>();
        m_model = m_fixture->make();
    }
    void cleanup()
    {
        m_model.reset();
        m_fixture.reset();
    }
};

// Puts the model into a phase the way the service's reports would.
struct Phases
{
    static void off(TestModel& m)
    {
        m.setVpnKnown(true);
        m.feed(QJsonObject{{"state", "offline"}});
    }
    static void searching(TestModel& m)
    {
        m.setVpnKnown(true);
        m.setLastProfile(std::nullopt);
        m.feed(QJsonObject{{"state", "racing"}});
    }
    static void connecting(TestModel& m, const QString& server = QStringLiteral("🇩🇪 Берлин"))
    {
        m.setVpnKnown(true);
        m.setLastProfile(server);
        m.feed(QJsonObject{{"state", "connecting"}});
    }
    static void on(TestModel& m, const QJsonObject& extra = {})
    {
        m.setVpnKnown(true);
        QJsonObject s{{"state", "connected"}, {"connected", true}, {"profile", "🇩🇪 Берлин"}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            s.insert(it.key(), it.value());
        m.feed(s);
    }
    static void stopping(TestModel& m)
    {
        on(m);
        m.setVpn(VpnStatus::disconnecting);
    }
    // By name: off, searching, connecting, on, recovering, improving, stopping.
    static void apply(TestModel& m, const QString& phase)
    {
        if (phase == u"off")
            off(m);
        else if (phase == u"searching")
            searching(m);
        else if (phase == u"connecting")
            connecting(m);
        else if (phase == u"on")
            on(m);
        else if (phase == u"recovering")
            on(m, QJsonObject{{"state", "recovering"}});
        else if (phase == u"improving")
            on(m, QJsonObject{{"state", "degraded"}});
        else
            stopping(m);
    }
};

// Saves a widget's picture under testOutputDir(); returns the path.
QString savePng(QWidget& widget, const QString& name);
