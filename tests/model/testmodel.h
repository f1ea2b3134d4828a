#pragma once
// The app model for tests: a clock the test moves, a sleeper the test wakes, a window
// state and an overlay the test decides and reads, and the model's own writers opened up.

#include "common/awaittask.h"
#include "common/fixtures.h"
#include "common/testsupport.h"
#include "model/appmodel.h"
#include "notices/recordingnotifications.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <chrono>

// Replies most model tests serve.
inline const QByteArray emptyFeed = R"({"notices":[]})";
inline const QByteArray oneServer =
    R"({"profiles":[{"name":"🇩🇪 Берлин","protocol":"vless","transport":"tcp","address":"a","port":443,"masked":false}]})";
inline const QByteArray unavailable = R"({"error":"сервис временно недоступен"})";
inline const QString unavailableText = QStringLiteral("Сервис временно недоступен. Попробуйте чуть позже");

// A server and a probe result with only the fields most tests read.
inline ProbeResult probeResult(std::optional<qint64> rtt, std::optional<QString> error = std::nullopt,
                               QString name = {})
{
    ProbeResult r;
    r.name = std::move(name);
    r.rtt = rtt;
    r.error = std::move(error);
    return r;
}

inline Profile profileNamed(const QString& name)
{
    Profile p;
    p.name = name;
    return p;
}

struct FakeClock
{
    QDateTime at{QDate(2026, 3, 1), QTime(12, 0), Qt::UTC};
    void advance(qint64 ms) { at = at.addMSecs(ms); }
    AppModel::Clock clock()
    {
        return [this] { return at; };
    }
};

// Keeps every wait until the test wakes it, and remembers how long each one was.
struct ManualSleeper
{
    QList<std::chrono::milliseconds> asked;
    QList<std::function<void()>> pending;

    AppModel::Sleeper sleeper()
    {
        return [this](std::chrono::milliseconds duration, QObject*, std::function<void()> wake) {
            asked.append(duration);
            pending.append(std::move(wake));
        };
    }
    // The wake functions guard themselves: a wait whose context died ignores its wake.
    void wakeAll()
    {
        const auto waiting = std::exchange(pending, {});
        for (const auto& wake : waiting)
            wake();
    }
};

// The real model with its protected operations and writers opened up.
class OpenModel : public AppModel
{
public:
    OpenModel(Core& core, FakeClock& clock) : AppModel(core, clock.clock()) {}

    // A report as the service sends it, with the tunnel state derived from it.
    void feed(const QJsonObject& fields)
    {
        storeStatus(report(fields));
        setVpn(vpnState(status().state));
    }

    // A logged-in, disconnected report with the given keys replaced or added.
    static Status report(const QJsonObject& fields)
    {
        QJsonObject json{{"connected", false},
                         {"killSwitch", false},
                         {"loggedIn", true},
                         {"version", "1.0"},
                         {"state", "offline"}};
        for (auto it = fields.begin(); it != fields.end(); ++it)
            json.insert(it.key(), it.value());
        return decodeJson<Status>(QJsonDocument(json).toJson(QJsonDocument::Compact));
    }

    using AppModel::clearStale;
    using AppModel::lastBytes;
    using AppModel::resetRates;
    using AppModel::selectQuietly;
    using AppModel::setBusy;
    using AppModel::setDownRate;
    using AppModel::setLastBytes;
    using AppModel::setLastProfile;
    using AppModel::setProbe;
    using AppModel::setProbing;
    using AppModel::setProfiles;
    using AppModel::setSettings;
    using AppModel::setSettingsLoaded;
    using AppModel::setStatus;
    using AppModel::setUpdateBlocked;
    using AppModel::setUpRate;
    using AppModel::setVpn;
    using AppModel::setVpnKnown;
    using AppModel::storeStatus;
    using AppModel::tick;
    using AppModel::updateRates;
};

// A model whose connect() only counts, for the rules that start a connect.
class TestModel : public OpenModel
{
public:
    using OpenModel::OpenModel;

    int connectCalls = 0;
    QCoro::Task<> connect() override
    {
        ++connectCalls;
        co_return;
    }
};

// A fresh preference store, a fake service, a clock, a sleeper, a recording
// notification centre and the overlay's calls for each test.
struct ModelFixture
{
    // Tasks left running by a test end before the service and the store go; only those
    // waiting on a reply the fake keeps back are left.
    ~ModelFixture()
    {
        if (!service.settled())
            qWarning("exchanges still open when the test ended");
    }

    IsolatedDefaults defaults;
    RecordingNotifications notifications;
    ServiceFixture service;
    FakeClock clock;
    ManualSleeper sleeper;
    bool windowShown = true;
    QList<bool> overlayCalls;

    template <class Model = TestModel> std::unique_ptr<Model> make()
    {
        auto model = std::make_unique<Model>(*service.core, clock);
        model->setSleeper(sleeper.sleeper());
        model->setWindowProbe([this] { return windowShown; });
        model->setOverlayControl([this](bool playing) { overlayCalls.append(playing); });
        return model;
    }

    FakeService& fake() { return service.service; }
    void serveStatus(const QByteArray& extra = QByteArray())
    {
        fake().on(Endpoints::status, FakeService::Reply::json(statusJson(extra)));
    }
    int count(const QByteArray& method, const QString& route) const
    {
        return service.service.count(method, route);
    }
    int count(const Endpoint& e) const { return service.service.count(e); }
};
