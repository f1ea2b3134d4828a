#pragma once
// The app model for tests: a clock the test moves, a connect() that only counts, and
// the model's own writers opened up.

#include "common/testsupport.h"
#include "model/appmodel.h"

#include <QJsonDocument>
#include <QJsonObject>

struct FakeClock
{
    QDateTime at{QDate(2026, 3, 1), QTime(12, 0), Qt::UTC};
    void advance(qint64 ms) { at = at.addMSecs(ms); }
    AppModel::Clock clock()
    {
        return [this] { return at; };
    }
};

class TestModel : public AppModel
{
public:
    TestModel(Core& core, FakeClock& clock) : AppModel(core, clock.clock()) {}

    int connectCalls = 0;
    QCoro::Task<> connect() override
    {
        ++connectCalls;
        co_return;
    }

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

    using AppModel::lastBytes;
    using AppModel::resetRates;
    using AppModel::selectQuietly;
    using AppModel::setBusy;
    using AppModel::setDownRate;
    using AppModel::setLastBytes;
    using AppModel::setLastProfile;
    using AppModel::setProbe;
    using AppModel::setSettings;
    using AppModel::setUpdateBlocked;
    using AppModel::setUpRate;
    using AppModel::setVpn;
    using AppModel::setVpnKnown;
    using AppModel::storeStatus;
    using AppModel::updateRates;
};

// A fresh preference store, a fake service and a clock for each test.
struct ModelFixture
{
    IsolatedDefaults defaults;
    ServiceFixture service;
    FakeClock clock;
    std::unique_ptr<TestModel> make() { return std::make_unique<TestModel>(*service.core, clock); }
};
