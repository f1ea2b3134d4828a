// What a poll step and a status report do to the model: the tunnel state, the notice
// reload, the overlay, the selection rules, the server list reload, the last server,
// the message line, and the loaders' failures.

#include "common/testmain.h"
#include "testmodel.h"

#include "core/jsoncodec.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using OptText = std::optional<QString>;

// Qt Test calls each slot by name, and a slot ending in _data fills the rows for the slot it is
// named after. The request counts, the overlay calls and the clock are all read from the fixture,
// so it is rebuilt for every row; a count left from an earlier row would spoil the exact
// comparisons below.
class TestStatusReports : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> m_fx;

    // One poll step against a report with these extra members.
    void tickWith(OpenModel& model, const QByteArray& extra)
    {
        // The report has to be in place before tick(), since the poll inside tick() reads it. It
        // stays in force afterwards, so a later plain tick() polls the same report again.
        m_fx->serveStatus(extra);
        awaitTask(model.tick());
    }

private Q_SLOTS:
    void init() { m_fx = std::make_unique<ModelFixture>(); }
    // A model is a local of its test function, so it is already destroyed when the fixture it was
    // made from goes here.
    void cleanup() { m_fx.reset(); }

    // The retry rule as the rows pin it down: a tunnel that would read as disconnected is held at
    // connecting when the reason is pq_unavailable and pqFails is below pqTries. Rows that name no
    // state rely on the fixture's plain report being an offline one.
    void postQuantumRetryHoldsConnecting_data()
    {
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<VpnStatus>("vpn");
        QTest::newRow("retries left")
            << QByteArray(R"("reason":"pq_unavailable","pqFails":1,"pqTries":3)") << VpnStatus::connecting;
        // A missing pqFails counts as 0, and 0 of 2 tries used still leaves a retry.
        QTest::newRow("fails absent")
            << QByteArray(R"("reason":"pq_unavailable","pqTries":2)") << VpnStatus::connecting;
        // The comparison is strict: 3 fails out of 3 tries leaves nothing to wait for, so the
        // tunnel reads as disconnected.
        QTest::newRow("retries used up")
            << QByteArray(R"("reason":"pq_unavailable","pqFails":3,"pqTries":3)") << VpnStatus::disconnected;
        // Without pqTries there is no allowance, so even 0 fails does not hold the state.
        QTest::newRow("tries absent")
            << QByteArray(R"("reason":"pq_unavailable","pqFails":0)") << VpnStatus::disconnected;
        // Same counts as the first row, so the reason alone makes the difference.
        QTest::newRow("another reason")
            << QByteArray(R"("reason":"no_network","pqFails":1,"pqTries":3)") << VpnStatus::disconnected;
        QTest::newRow("not offline")
            << QByteArray(R"("state":"racing","reason":"pq_unavailable","pqFails":1,"pqTries":3)")
            << VpnStatus::connecting;
        // The rule must lift a disconnected state only. Applied here it would turn reasserting
        // into connecting, and the screens would show a new connection instead of a recovery.
        QTest::newRow("recovering")
            << QByteArray(R"("state":"recovering","reason":"pq_unavailable","pqFails":1,"pqTries":3)")
            << VpnStatus::reasserting;
    }
    void postQuantumRetryHoldsConnecting()
    {
        QFETCH(QByteArray, report);
        QFETCH(VpnStatus, vpn);
        const auto model = m_fx->make();
        tickWith(*model, report);
        QCOMPARE(model->vpn(), vpn);
    }

    // The overlay gets true when the derived tunnel state is connected and the running list is not
    // empty. In all other rows it still gets a call, with false, so an overlay that is showing can
    // be taken down.
    void overlayOncePerStep_data()
    {
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<bool>("playing");
        QTest::newRow("connected, game running")
            << QByteArray(R"("state":"connected","connected":true,"game":{"running":["Dota 2"]})") << true;
        // "degraded" maps to VpnStatus::connected, so the test is on the derived state and not on
        // the word in the report.
        QTest::newRow("degraded counts as connected")
            << QByteArray(R"("state":"degraded","connected":true,"game":{"running":["Dota 2"]})") << true;
        QTest::newRow("no game running")
            << QByteArray(R"("state":"connected","connected":true,"game":{"running":[]})") << false;
        QTest::newRow("no game block") << QByteArray(R"("state":"connected","connected":true)") << false;
        // Recovering derives to reasserting, which does not count as connected here even though a
        // game is running.
        QTest::newRow("recovering") << QByteArray(R"("state":"recovering","game":{"running":["Dota 2"]})")
                                    << false;
        QTest::newRow("offline") << QByteArray(R"("game":{"running":["Dota 2"]})") << false;
    }
    void overlayOncePerStep()
    {
        QFETCH(QByteArray, report);
        QFETCH(bool, playing);
        const auto model = m_fx->make();
        tickWith(*model, report);
        // Comparing the whole list checks two things at once: the value, and that one step made
        // exactly one call.
        QCOMPARE(m_fx->overlayCalls, QList<bool>{playing});
    }

    // The reload is not finished when tick() is, so an expected request is waited for with
    // QTRY_COMPARE. An expected absence is checked after drained(), because a count read too early
    // would pass for the wrong reason.
    void noticesReloadEvery300Seconds()
    {
        m_fx->fake().on(Endpoints::notices, FakeService::Reply::json(R"({"notices":[]})"));
        const auto model = m_fx->make();
        // The clock does not move between making the model and this step, so the 300 s run from
        // here. The first step itself asks for no notices.
        tickWith(*model, {});
        m_fx->clock.advance(300'000);
        awaitTask(model->tick());
        QVERIFY(m_fx->service.drained());
        QCOMPARE(m_fx->count(Endpoints::notices), 0); // strictly more than 300 s

        // Now 300,001 ms have passed, which is the first value above the limit.
        m_fx->clock.advance(1);
        awaitTask(model->tick());
        QTRY_COMPARE(m_fx->count(Endpoints::notices), 1);
        // The reload restarted the interval: 200,000 ms is under the limit, so the count stays at
        // 1.
        m_fx->clock.advance(200'000);
        awaitTask(model->tick());
        QVERIFY(m_fx->service.drained());
        QCOMPARE(m_fx->count(Endpoints::notices), 1);

        // Logged out: no reload, and the 300 s keep running from the last one.
        m_fx->clock.advance(200'000);
        // 400,000 ms since the last reload, so one is due and only the login state holds it back.
        tickWith(*model, R"("loggedIn":false)");
        QVERIFY(m_fx->service.drained());
        QCOMPARE(m_fx->count(Endpoints::notices), 1);
        // The clock has not moved, yet the reload comes at once. Had the logged-out step restarted
        // the interval, this would wait another 300 s.
        tickWith(*model, {});
        QTRY_COMPARE(m_fx->count(Endpoints::notices), 2);
    }

    void ratesOnlyWhileConnected()
    {
        const auto model = m_fx->make();
        // The first connected report has nothing to be compared with; it only supplies the byte
        // counts the next one is measured against.
        tickWith(*model, R"("state":"connected","connected":true,"up":1000,"down":1000)");
        m_fx->clock.advance(2000);
        tickWith(*model, R"("state":"connected","connected":true,"up":3000,"down":5000)");
        // Up is (3000 - 1000) bytes over 2 s = 1000 per second, and down is (5000 - 1000) / 2 =
        // 2000.
        QCOMPARE(model->upRate(), 1000.0);
        QCOMPARE(model->downRate(), 2000.0);
        // Leaving the connected state drops the rates, the history and the stored byte counts
        // together. With old counts kept, the first rate after a reconnect would span the whole
        // gap.
        tickWith(*model, R"("state":"recovering","up":3000,"down":5000)");
        QCOMPARE(model->upRate(), 0.0);
        QCOMPARE(model->downRate(), 0.0);
        QVERIFY(model->downHistory().isEmpty());
        QVERIFY(!model->lastBytes());
    }

    // Replies a poll must reject without touching the stored status. They fail at different
    // depths: the HTTP code, the transfer, the JSON syntax, and JSON that parses but is not a
    // report.
    void failedPollKeepsTheReport_data()
    {
        QTest::addColumn<FakeService::Reply>("reply");
        QTest::newRow("error reply") << FakeService::Reply::json(
            R"({"error":"Сервис перегружен, подождите."})", 500);
        QTest::newRow("garbage") << FakeService::Reply::json("<html>");
        // Valid JSON with a known state is still not enough: a report lacking its other members is
        // refused whole, not merged into the old one.
        QTest::newRow("wrong shape") << FakeService::Reply::json(R"({"state":"connected"})");
        QTest::newRow("null") << FakeService::Reply::json("null");
        QTest::newRow("unauthorised") << FakeService::Reply::json("{}", 401);
        QTest::newRow("body cut short") << FakeService::Reply::cutShort(statusJson());
        QTest::newRow("empty array") << FakeService::Reply::json("[]");
        // The quotes make this a well-formed JSON string, so it is its type that rules it out and
        // its size that puts load on the reader.
        QTest::newRow("10-MB body") << FakeService::Reply::json("\"" + QByteArray(10 * 1024 * 1024, 'a') +
                                                                "\"");
        // Brackets balanced 100,000 levels deep. It has to end as an ordinary failed poll and not
        // exhaust the stack of a recursive reader.
        QTest::newRow("100k-deep nesting")
            << FakeService::Reply::json(QByteArray(100000, '[') + QByteArray(100000, ']'));
    }
    void failedPollKeepsTheReport()
    {
        QFETCH(FakeService::Reply, reply);
        const auto model = m_fx->make();
        model->setMessage(QStringLiteral("прежнее"));
        tickWith(*model, R"("state":"connected","connected":true,"profile":"A","version":"2.5")");
        // Shows that the good report really was taken in, and that its version is passed on to the
        // service's core; without this the comparisons below could hold for an untouched model.
        QCOMPARE(m_fx->service.core->version, QStringLiteral("2.5"));
        const Status before = model->status();

        // Replaces the good reply, so both remaining steps fail.
        m_fx->fake().on(Endpoints::status, reply);
        awaitTask(model->tick());
        // The whole status is compared, so a partly applied report would show up as well.
        QCOMPARE(model->status(), before);
        QCOMPARE(model->vpn(), VpnStatus::connected);
        QCOMPARE(model->message(), std::nullopt); // cleared once when the tunnel came up
        // Set again with the tunnel already up, so nothing has a reason to clear it. The next
        // failed poll must neither remove the line nor put its own error text there.
        model->setMessage(QStringLiteral("прежнее"));
        awaitTask(model->tick());
        QCOMPARE(model->message(), OptText(QStringLiteral("прежнее")));
    }

    // The line saying the service does not answer goes once a poll is answered; any other
    // line stays, and so does that one while the service still fails.
    void noAnswerLineGoesWhenTheServiceAnswers_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<FakeService::Reply>("reply");
        QTest::addColumn<bool>("cleared");
        // Built the same way as the line the model would show, because the rule has to recognise
        // that line by its text.
        const QString noAnswer = APIError(Core::noAnswerText).errorDescription();
        const FakeService::Reply report = FakeService::Reply::json(statusJson());
        QTest::newRow("no answer, then a report") << noAnswer << report << true;
        // A null body carries no report, but it proves the service answers, and that is all the
        // line was about.
        QTest::newRow("no answer, then null") << noAnswer << FakeService::Reply::json("null") << true;
        // An error reply does not count as an answer here, although the service did respond with a
        // 503.
        QTest::newRow("no answer, then an error reply")
            << noAnswer << FakeService::Reply::json(unavailable, 503) << false;
        QTest::newRow("no answer, still none")
            << noAnswer << FakeService::Reply::cutShort(statusJson()) << false;
        // The plain report leaves the tunnel down. One that brought it up would clear the line
        // through the rule tested in clearStale().
        QTest::newRow("another line, then a report") << unavailableText << report << false;
    }
    void noAnswerLineGoesWhenTheServiceAnswers()
    {
        QFETCH(QString, line);
        QFETCH(FakeService::Reply, reply);
        QFETCH(bool, cleared);
        const auto model = m_fx->make();
        model->setMessage(line);
        m_fx->fake().on(Endpoints::status, reply);
        awaitTask(model->tick());
        QCOMPARE(model->message(), cleared ? OptText() : OptText(line));
    }

    void connectedReportUnblocksUpdate()
    {
        const auto model = m_fx->make();
        model->setUpdateBlocked(true);
        model->setStatus(OpenModel::report({{"state", "connecting"}}));
        QVERIFY(model->updateBlocked());
        // The connected flag is the one member given, so it lifts the block without a state beside
        // it.
        model->setStatus(OpenModel::report({{"connected", true}}));
        QVERIFY(!model->updateBlocked());
    }

    void countryFallsBackToAutomatic()
    {
        const auto model = m_fx->make();
        // The tunnel has to be up first, so that the later report is a steady one and not the
        // moment of connecting.
        model->feed({{"state", "connected"}, {"connected", true}});
        model->setSelected(QStringLiteral("country:DE"));
        // Zeroed after the selection is made, so only a connect started by the report would be
        // counted.
        model->connectCalls = 0;
        model->setMessage(QStringLiteral("старое"));
        // autoFrom names the country the service gave up on. It matches "country:DE", so the
        // choice goes back to automatic and does not become the pick sent in the same report.
        model->setStatus(OpenModel::report(
            {{"state", "connected"}, {"connected", true}, {"autoFrom", "DE"}, {"pick", "🇳🇱 Амстердам"}}));
        QCOMPARE(model->selected(), OptText());
        // The stored choice has to go too, or the next start would bring DE back.
        QCOMPARE(UserDefaults::standard().contains(AppModel::selectedKey), false);
        QCOMPARE(model->message(), OptText());
        // The service has already moved to another server by itself, so the model must not ask for
        // a new connection.
        QCOMPARE(model->connectCalls, 0);

        // Another country is not touched by a fallback from DE.
        model->setSelected(QStringLiteral("country:NL"));
        model->connectCalls = 0;
        // Busy keeps the pick rule out of the way. This report has no pick, and on an idle model
        // that alone would reset the selection, hiding what autoFrom does.
        model->setBusy(true);
        model->setStatus(
            OpenModel::report({{"state", "connected"}, {"connected", true}, {"autoFrom", "DE"}}));
        QCOMPARE(model->selected(), OptText(QStringLiteral("country:NL")));
    }

    // An idle model takes over the service's pick when the report has both the state "connected"
    // and the connected flag. An empty or missing pick means automatic, stored as no selection.
    void followsTheServicesPick_data()
    {
        QTest::addColumn<QJsonObject>("report");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<OptText>("selected");
        const QJsonObject up{{"state", "connected"}, {"connected", true}};
        auto with = [&up](const QJsonObject& extra) {
            QJsonObject o = up;
            // insert() overwrites an existing key, which is how the degraded row replaces the
            // state of the base report.
            for (auto it = extra.begin(); it != extra.end(); ++it)
                o.insert(it.key(), it.value());
            return o;
        };
        QTest::newRow("pick") << with({{"pick", "🇳🇱 Амстердам"}}) << false << OptText("🇳🇱 Амстердам");
        QTest::newRow("empty pick") << with({{"pick", ""}}) << false << OptText();
        QTest::newRow("no pick") << up << false << OptText();
        QTest::newRow("same pick") << with({{"pick", "country:DE"}}) << false << OptText("country:DE");
        // While the model is busy the user's own choice may not have reached the service yet, so
        // the old pick must not overwrite it.
        QTest::newRow("busy") << with({{"pick", "🇳🇱 Амстердам"}}) << true << OptText("country:DE");
        // Stricter than the derived tunnel state: "degraded" counts as connected there, but its
        // pick is not followed.
        QTest::newRow("degraded") << with({{"state", "degraded"}, {"pick", "X"}}) << false
                                  << OptText("country:DE");
        QTest::newRow("not connected")
            << QJsonObject{{"state", "connected"}, {"pick", "X"}} << false << OptText("country:DE");
    }
    void followsTheServicesPick()
    {
        QFETCH(QJsonObject, report);
        QFETCH(bool, busy);
        QFETCH(OptText, selected);
        const auto model = m_fx->make();
        model->feed({{"state", "connected"}, {"connected", true}});
        model->setSelected(QStringLiteral("country:DE"));
        model->connectCalls = 0;
        model->setBusy(busy);
        QSignalSpy changes(model.get(), &AppModel::selectedChanged);
        model->setStatus(OpenModel::report(report));
        QCOMPARE(model->selected(), selected);
        // One signal for a real change and none when the value stays, which covers the row where
        // the pick equals the selection.
        QCOMPARE(changes.size(), selected == OptText("country:DE") ? 0 : 1);
        // Following the pick must not reconnect, since the tunnel already runs where the service
        // put it.
        QCOMPARE(model->connectCalls, 0);
    }

    // A reload needs two known and different "updated" values in successive reports. A value
    // appearing for the first time, or after a report without one, is just remembered.
    void subscriptionChangeReloadsTheListOnce()
    {
        m_fx->fake().on(Endpoints::profiles, FakeService::Reply::json(R"({"profiles":[]})"));
        const auto model = m_fx->make();
        const auto updated = [](const char* when) {
            return QJsonObject{{"subscription", QJsonObject{{"updated", when}}}};
        };
        model->setStatus(OpenModel::report({}));
        model->setStatus(OpenModel::report(updated("t1"))); // first time it is known
        model->setStatus(OpenModel::report(updated("t1")));
        // An empty block makes the value unknown again, so the t2 that follows is not compared
        // with t1.
        model->setStatus(OpenModel::report({{"subscription", QJsonObject{}}}));
        model->setStatus(OpenModel::report(updated("t2"))); // unknown before: no change seen
        QVERIFY(m_fx->service.drained());
        QCOMPARE(m_fx->count(Endpoints::profiles), 0);

        // t2 to t3 is the first change between two known values, hence the single request.
        model->setStatus(OpenModel::report(updated("t3")));
        QTRY_COMPARE(m_fx->count(Endpoints::profiles), 1);
        model->setStatus(OpenModel::report(updated("t3")));
        QVERIFY(m_fx->service.drained());
        QCOMPARE(m_fx->count(Endpoints::profiles), 1);
        // The plain path, without refresh=1: the service has the new list already and need not
        // fetch it again.
        QCOMPARE(m_fx->fake().requests(Endpoints::profiles).at(0).path, QStringLiteral("/api/profiles"));
    }

    void lastProfileNeedsATunnelAlreadyUp()
    {
        const auto model = m_fx->make();
        model->feed({{"state", "connecting"}});
        const QByteArray up = R"("state":"connected","connected":true,"profile":"🇩🇪 Берлин")";
        // The tunnel was connecting before this report, so its server is not remembered yet
        // although the report says connected.
        tickWith(*model, up);
        QCOMPARE(model->vpn(), VpnStatus::connected);
        QCOMPARE(model->lastProfile(), OptText());

        // The same report again, but now the tunnel was up beforehand, so the server is remembered
        // and also stored in the defaults.
        tickWith(*model, up);
        QCOMPARE(model->lastProfile(), OptText("🇩🇪 Берлин"));
        QCOMPARE(UserDefaults::standard().string(AppModel::lastProfileKey), OptText("🇩🇪 Берлин"));

        // An empty or missing profile never wipes the remembered server.
        tickWith(*model, R"("state":"recovering","profile":"")");
        tickWith(*model, R"("state":"recovering")");
        QCOMPARE(model->lastProfile(), OptText("🇩🇪 Берлин"));
        // Reasserting counts as up, so a server change during recovery is followed.
        tickWith(*model, R"("state":"recovering","profile":"🇳🇱 Амстердам")");
        QCOMPARE(model->lastProfile(), OptText("🇳🇱 Амстердам"));
        // Down: the tunnel state before each report decides.
        tickWith(*model, {});
        // The step before left the tunnel disconnected, so neither this report nor the connecting
        // one after it changes the remembered server.
        tickWith(*model, R"("profile":"🇫🇮 Хельсинки")");
        tickWith(*model, R"("state":"connecting","profile":"🇫🇮 Хельсинки")");
        QCOMPARE(model->lastProfile(), OptText("🇳🇱 Амстердам"));
    }

    // An old message goes when an idle model is connected and something is new: the tunnel was not
    // up before, or the server differs from the previous one. The tunnel state and the server are
    // judged after the report, the arguments describe the time before it.
    void clearStale_data()
    {
        QTest::addColumn<VpnStatus>("vpn");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("wasConnected");
        QTest::addColumn<OptText>("previous");
        QTest::addColumn<QJsonObject>("report");
        QTest::addColumn<bool>("cleared");
        const QJsonObject atA{{"profile", "A"}};
        QTest::newRow("just came up")
            << VpnStatus::connected << false << false << OptText("A") << atA << true;
        QTest::newRow("moved server") << VpnStatus::connected << false << true << OptText("B") << atA << true;
        QTest::newRow("steady") << VpnStatus::connected << false << true << OptText("A") << atA << false;
        QTest::newRow("steady, no server")
            << VpnStatus::connected << false << true << OptText() << QJsonObject{} << false;
        // wasConnected is false, so this would count as just come up; busy alone keeps the
        // message.
        QTest::newRow("busy") << VpnStatus::connected << true << false << OptText() << atA << false;
        QTest::newRow("reasserting") << VpnStatus::reasserting << false << false << OptText() << atA << false;
        QTest::newRow("disconnected")
            << VpnStatus::disconnected << false << false << OptText() << atA << false;
    }
    void clearStale()
    {
        QFETCH(VpnStatus, vpn);
        QFETCH(bool, busy);
        QFETCH(bool, wasConnected);
        QFETCH(OptText, previous);
        QFETCH(QJsonObject, report);
        QFETCH(bool, cleared);
        const auto model = m_fx->make();
        model->storeStatus(OpenModel::report(report));
        // The reports in these rows name no state, so the tunnel state is set by hand, after the
        // report is stored.
        model->setVpn(vpn);
        model->setBusy(busy);
        model->setMessage(QStringLiteral("Не удалось подключиться"));
        model->clearStale(wasConnected, previous);
        QCOMPARE(model->message().has_value(), !cleared);
    }

    void loadProfiles_data()
    {
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<FakeService::Reply>("reply");
        QTest::addColumn<int>("servers");
        QTest::addColumn<OptText>("message");
        const QByteArray two = R"({"profiles":[
            {"name":"A","protocol":"p","transport":"t","address":"a","port":1,"masked":false},
            {"name":"B","protocol":"p","transport":"t","address":"b","port":2,"masked":true,"private":true}]})";
        QTest::newRow("list") << false << FakeService::Reply::json(two) << 2 << OptText();
        QTest::newRow("refreshed list") << true << FakeService::Reply::json(two) << 2 << OptText();
        // A refusal keeps the old list, hence 1 server, and shows the service's own text on the
        // message line.
        QTest::newRow("refused") << true
                                 << FakeService::Reply::json(
                                        R"({"error":"Подписка закончилась, продлите её."})", 403)
                                 << 1 << OptText("Подписка закончилась, продлите её.");
        QTest::newRow("bad reply") << false << FakeService::Reply::json("null") << 1
                                   << OptText(APIError::human(DecodeError::description()));
    }
    void loadProfiles()
    {
        QFETCH(bool, refresh);
        QFETCH(FakeService::Reply, reply);
        QFETCH(int, servers);
        QFETCH(OptText, message);
        m_fx->fake().on(Endpoints::profiles, reply);
        const auto model = m_fx->make();
        // One entry beforehand tells the outcomes apart: a replaced list has 2 servers, a kept one
        // still has 1.
        model->setProfiles({Profile{QStringLiteral("old"), {}, {}, {}, 0, false, {}, {}}});
        awaitTask(model->loadProfiles(refresh));
        QCOMPARE(model->profiles().size(), servers);
        QCOMPARE(model->message(), message);
        QCOMPARE(m_fx->fake().requests(Endpoints::profiles).at(0).path,
                 refresh ? QStringLiteral("/api/profiles?refresh=1") : QStringLiteral("/api/profiles"));
    }

    void loadSettings_data()
    {
        QTest::addColumn<FakeService::Reply>("reply");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("settings")
            << FakeService::Reply::json(
                   R"({"autoConnect":true,"killSwitch":false,"lanAllowed":true,"tunnel":{"pq":true}})")
            << true;
        QTest::newRow("null") << FakeService::Reply::json("null") << false;
        QTest::newRow("error") << FakeService::Reply::json(R"({"error":"Сервис перегружен, подождите."})",
                                                           500)
                               << false;
        // A string where a boolean belongs fails the whole reply instead of being converted.
        QTest::newRow("bad reply") << FakeService::Reply::json(R"({"autoConnect":"yes"})") << false;
    }
    void loadSettings()
    {
        QFETCH(FakeService::Reply, reply);
        QFETCH(bool, loaded);
        m_fx->fake().on(Endpoints::settings, reply);
        const auto model = m_fx->make();
        awaitTask(model->loadSettings());
        QCOMPARE(model->settingsLoaded(), loaded);
        // The good reply sets pq to true and killSwitch to false, both the opposite of the
        // defaults. A failed load therefore shows as pq false and killSwitch true, and one flag
        // can stand for both expectations.
        QCOMPARE(model->settings().tunnel.pq, loaded);
        QCOMPARE(model->settings().killSwitch, !loaded);
        QCOMPARE(model->message(), OptText()); // silent either way
    }
};

// The class is declared in a .cpp file, so the moc output is included below, after the full class
// definition.
QUIB_TEST_GUILESS_MAIN(TestStatusReports)
#include "tst_statusreports.moc"
