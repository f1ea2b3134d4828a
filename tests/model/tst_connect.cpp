// Connect, disconnect and toggle against the fake service: what goes over the wire, the
// refusals that get their own handling, the settings guard of the post-quantum retry,
// and the hand-back to the service's own choice.

#include "common/testmain.h"
#include "testmodel.h"

#include "core/jsoncodec.h"

#include <QJsonArray>
#include <QTest>

using OptText = std::optional<QString>;

namespace {

// Bare fields without the outer braces, the form serveStatus() is given here, whereas
// loadedSettings is a whole object.
const QByteArray upReport = R"("state":"connected","connected":true,"profile":"🇩🇪 Берлин")";
// killSwitch is off here although it is on in a default Settings, so a write built from defaults
// instead of the loaded values would not match.
const QByteArray loadedSettings =
    R"({"autoConnect":true,"killSwitch":false,"lanAllowed":true,"tunnel":{"pq":true,"dns":"quad9","awgPort":51820}})";

} // namespace

// Each test scripts the fake service's routes, runs one model operation to its end with
// awaitTask(), and then checks the recorded requests together with the state the model is left in.
// OpenModel is used where connect requests must really reach the fake; toggle() uses the default
// model and its connectCalls counter instead.
class TestConnect : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> m_fx;
    FakeService& fake() { return m_fx->fake(); }

    // Answers the route and remembers the tunnel state the model showed when it was asked.
    void answer(const QByteArray& method, const QString& path, FakeService::Reply reply,
                const AppModel& model, QList<VpnStatus>& seen)
    {
        // The reply is copied, but the model and the list are held by reference to the test's
        // locals, so this route must not be hit after the test function has returned.
        fake().on(method, path, [reply, &model, &seen](const FakeService::Request&) {
            // Sampling while the request is being answered is what shows the passing state; once
            // the task has finished, only the final one is visible.
            seen.append(model.vpn());
            return reply;
        });
    }

private Q_SLOTS:
    void init() { m_fx = std::make_unique<ModelFixture>(); }
    void cleanup() { m_fx.reset(); }

    void connectSendsTheSelection_data()
    {
        QTest::addColumn<OptText>("selected");
        QTest::addColumn<QJsonObject>("body");
        // Automatic choice is sent as an empty name with auto set, not as a missing name.
        QTest::newRow("automatic") << OptText() << QJsonObject{{"name", ""}, {"auto", true}};
        QTest::newRow("country") << OptText("country:DE")
                                 << QJsonObject{{"name", "country:DE"}, {"auto", false}};
        QTest::newRow("server") << OptText("Frankfurt 2")
                                << QJsonObject{{"name", "Frankfurt 2"}, {"auto", false}};
        QTest::newRow("own server") << OptText("own:7") << QJsonObject{{"name", "own:7"}, {"auto", false}};
    }
    void connectSendsTheSelection()
    {
        QFETCH(OptText, selected);
        QFETCH(QJsonObject, body);
        const auto model = m_fx->make<OpenModel>();
        model->setSelected(selected);
        // An old message is planted so that the check at the end proves a successful connect
        // clears it.
        model->setMessage(QStringLiteral("старое"));
        m_fx->serveStatus(upReport);
        QList<VpnStatus> seen;
        // The reply is a bare JSON true, so connect() must accept a success that is not an object.
        answer("POST", "/api/connect", FakeService::Reply::json("true"), *model, seen);
        QList<bool> busyAtReply;
        // Records the flag at every change, which catches a missing signal as well as an extra
        // flip; exactly true and then false is allowed.
        QObject::connect(model.get(), &AppModel::busyChanged, model.get(),
                         [&] { busyAtReply.append(model->busy()); });

        awaitTask(model->connect());
        const auto sent = fake().requests(Endpoints::connect);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(bodyOf(sent.at(0)), body);
        // The model shows connecting before the service has answered, so the state must be set
        // ahead of the request.
        QCOMPARE(seen, QList<VpnStatus>{VpnStatus::connecting});
        // The poll step right after the request follows the service at once.
        QCOMPARE(m_fx->count(Endpoints::status), 1);
        QCOMPARE(model->vpn(), VpnStatus::connected);
        QCOMPARE(model->message(), OptText());
        QCOMPARE(busyAtReply, (QList<bool>{true, false}));
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("refusal");
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<OptText>("message");
        QTest::addColumn<bool>("blocked");
        // In the first row the report counts 1 failure out of 3 tries and the derived state is
        // still connecting. No message is expected there, although the refusal carries an error
        // text.
        QTest::addColumn<VpnStatus>("vpn");
        // The first two run a poll step, which derives the tunnel state from the report;
        // the others only refresh the report and leave the state connecting.
        QTest::newRow("post-quantum unavailable")
            << QByteArray(R"({"error":"pq","reason":"pq_unavailable"})")
            << QByteArray(R"("reason":"pq_unavailable","pqFails":1,"pqTries":3)") << OptText() << false
            << VpnStatus::connecting;
        // This refusal blocks the app until an update instead of showing its text. The empty
        // report then yields disconnected.
        QTest::newRow("update required") << QByteArray(R"({"error":"old","reason":"update_required"})")
                                         << QByteArray() << OptText() << true << VpnStatus::disconnected;
        // The refusal's own reason, "x", says nothing about the balance. It is the reason in the
        // status report fetched afterwards that replaces the service's text.
        QTest::newRow("operator balance")
            << QByteArray(R"({"error":"Оператор отказал в подключении.","reason":"x"})")
            << QByteArray(R"("reason":"operator_balance")") << OptText(AppModel::operatorBalanceText) << false
            << VpnStatus::connecting;
        // The same replacement must work when the refusal has no reason field at all.
        QTest::newRow("balance without a reason")
            << QByteArray(R"({"error":"Оператор отказал в подключении."})")
            << QByteArray(R"("reason":"operator_balance")") << OptText(AppModel::operatorBalanceText) << false
            << VpnStatus::connecting;
        // Same refusal as in the balance row, but the report gives another reason, so the
        // service's own text stands. The two rows together show that the report decides.
        QTest::newRow("service text")
            << QByteArray(R"({"error":"Оператор отказал в подключении.","reason":"x"})")
            << QByteArray(R"("reason":"no_network")") << OptText("Оператор отказал в подключении.") << false
            << VpnStatus::connecting;
        // Technical text such as "exit status 3" is not shown to the user; a general sentence
        // takes its place.
        QTest::newRow("unmapped text")
            << QByteArray(R"({"error":"exit status 3"})") << QByteArray()
            << OptText("Не получилось. Попробуйте ещё раз") << false << VpnStatus::connecting;
    }
    void refusals()
    {
        QFETCH(QByteArray, refusal);
        QFETCH(QByteArray, report);
        QFETCH(OptText, message);
        QFETCH(bool, blocked);
        QFETCH(VpnStatus, vpn);
        const auto model = m_fx->make<OpenModel>();
        // Starts as postponed so that the reset can be seen: a required update must cancel an
        // earlier postponement, while other refusals leave it alone.
        model->setUpdateLater(true);
        m_fx->serveStatus(report);
        fake().on(Endpoints::connect, FakeService::Reply::json(refusal, 409));

        awaitTask(model->connect());
        QCOMPARE(model->message(), message);
        QCOMPARE(model->updateBlocked(), blocked);
        QCOMPARE(model->updateLater(), !blocked);
        QCOMPARE(model->vpn(), vpn);
        // Whether the refusal leads to a poll step or a plain refresh, the status is asked for
        // exactly once.
        QCOMPARE(m_fx->count(Endpoints::status), 1);
        QVERIFY(!model->busy());
    }

    void noServiceBecomesTheMessage()
    {
        m_fx->service.tokenFile.remove();
        // The core is built again once the token file is gone, and before the model is made, so
        // the model works with a core that has no token to read.
        m_fx->service.core = std::make_unique<Core>(fake().baseUrl(), m_fx->service.tokenFile.path());
        const auto model = m_fx->make<OpenModel>();
        awaitTask(model->connect());
        QCOMPARE(model->message(), OptText(APIError::human(Core::notRunningText)));
        // With no service there is no report to derive a state from, so connecting, set at the
        // start, remains.
        QCOMPARE(model->vpn(), VpnStatus::connecting);
        // The attempt ends before anything is sent, although the fake service is up and could
        // answer.
        QVERIFY(fake().requests().isEmpty());
    }

    void toggle_data()
    {
        QTest::addColumn<VpnStatus>("before");
        // A tunnel that is up or on its way up is switched off, so toggling while connecting
        // cancels the attempt. One that is already going down is connected again.
        QTest::addColumn<bool>("disconnects");
        QTest::newRow("invalid") << VpnStatus::invalid << false;
        QTest::newRow("disconnected") << VpnStatus::disconnected << false;
        QTest::newRow("disconnecting") << VpnStatus::disconnecting << false;
        QTest::newRow("connecting") << VpnStatus::connecting << true;
        QTest::newRow("connected") << VpnStatus::connected << true;
        QTest::newRow("reasserting") << VpnStatus::reasserting << true;
    }
    void toggle()
    {
        QFETCH(VpnStatus, before);
        QFETCH(bool, disconnects);
        const auto model = m_fx->make();
        model->setVpn(before);
        m_fx->serveStatus();
        QList<VpnStatus> seen;
        answer("POST", "/api/disconnect", FakeService::Reply::json("{}"), *model, seen);

        awaitTask(model->toggle());
        // Exactly one of the two happens: either one connect call and no disconnect request, or
        // the reverse.
        QCOMPARE(model->connectCalls, disconnects ? 0 : 1);
        const auto sent = fake().requests(Endpoints::disconnect);
        QCOMPARE(sent.size(), disconnects ? 1 : 0);
        if (disconnects) {
            QCOMPARE(bodyOf(sent.at(0)), QJsonObject());
            // As with connect, the passing state is set before the request goes out.
            QCOMPARE(seen, QList<VpnStatus>{VpnStatus::disconnecting});
            // The final state comes from the single status request after the reply, not from the
            // reply itself, which is an empty object.
            QCOMPARE(model->vpn(), VpnStatus::disconnected);
            QCOMPARE(m_fx->count(Endpoints::status), 1);
        }
    }

    void failedDisconnectStaysDisconnecting()
    {
        const auto model = m_fx->make<OpenModel>();
        // The tunnel has to be up first, or toggle() would choose to connect.
        model->feed({{"state", "connected"}, {"connected", true}});
        m_fx->serveStatus();
        fake().on(Endpoints::disconnect,
                  FakeService::Reply::json(R"({"error":"Служба занята, подождите."})", 500));
        awaitTask(model->toggle());
        QCOMPARE(model->message(), OptText("Служба занята, подождите."));
        QCOMPARE(model->vpn(), VpnStatus::disconnecting);
        // A failed disconnect is not followed by a status request, so the state stays at
        // disconnecting here.
        QCOMPARE(m_fx->count(Endpoints::status), 0);
        QVERIFY(!model->busy());
    }

    void connectWithoutPQNeedsLoadedSettings()
    {
        fake().on(Endpoints::settings, FakeService::Reply::json(loadedSettings));
        const auto model = m_fx->make<OpenModel>();
        awaitTask(model->connectWithoutPQ());
        QCOMPARE(model->message(), OptText(AppModel::settingsLoadingText));
        // Loading may outlast the awaited task, so this waits for it with the event loop running.
        QTRY_VERIFY(model->settingsLoaded());
        QVERIFY(model->settings().tunnel.pq);
        // The call must not write before the settings are known, since it would send defaults over
        // the user's values. The finished load does not resume the attempt either: nothing is
        // written and nothing connects.
        QCOMPARE(m_fx->count(Endpoints::settingsWrite), 0);
        QCOMPARE(m_fx->count(Endpoints::connect), 0);
        // Checked a second time because the load has completed since, and that must not wipe the
        // message.
        QCOMPARE(model->message(), OptText(AppModel::settingsLoadingText));
    }

    void connectWithoutPQ_data()
    {
        QTest::addColumn<FakeService::Reply>("written");
        QTest::addColumn<bool>("connects");
        QTest::addColumn<OptText>("message");
        QTest::newRow("written")
            << FakeService::Reply::json(
                   R"({"autoConnect":true,"killSwitch":false,"lanAllowed":true,"tunnel":{"pq":false,"dns":"quad9"}})")
            << true << OptText();
        // The write succeeds, but the answer still has pq on. The model goes by the answer and not
        // by what it sent, so it does not connect, and it shows no message.
        QTest::newRow("service kept it on") << FakeService::Reply::json(loadedSettings) << false << OptText();
        QTest::newRow("write refused")
            << FakeService::Reply::json(R"({"error":"Настройки заблокированы администратором."})", 403)
            << false << OptText("Настройки заблокированы администратором.");
    }
    void connectWithoutPQ()
    {
        QFETCH(FakeService::Reply, written);
        QFETCH(bool, connects);
        QFETCH(OptText, message);
        const auto model = m_fx->make<OpenModel>();
        model->setSettings(decodeJson<Settings>(loadedSettings));
        // Having values is not enough: without this flag the call would stop at the loading
        // message, as in the test before.
        model->setSettingsLoaded(true);
        fake().on(Endpoints::settingsWrite, written);
        fake().on(Endpoints::connect, FakeService::Reply::json("{}"));
        m_fx->serveStatus();

        awaitTask(model->connectWithoutPQ());
        const auto sent = fake().requests(Endpoints::settingsWrite);
        QCOMPARE(sent.size(), 1);
        // The whole settings object must be sent with only pq changed. Both sides are compared
        // after decoding, so key order and spacing in the body do not matter.
        Settings expected = decodeJson<Settings>(loadedSettings);
        expected.tunnel.pq = false;
        QCOMPARE(decodeJson<Settings>(sent.at(0).body), expected);
        QCOMPARE(m_fx->count(Endpoints::connect), connects ? 1 : 0);
        QCOMPARE(model->message(), message);
        // pq ends up off only in the row that connects; after a refused write the model keeps the
        // old value.
        QCOMPARE(model->settings().tunnel.pq, !connects);
    }

    void findWorking()
    {
        const auto model = m_fx->make<OpenModel>();
        model->feed({{"state", "connected"}, {"connected", true}});
        model->setSelected(QStringLiteral("country:DE"));
        fake().queue(Endpoints::connect, FakeService::Reply::json("{}")); // the selection change's reconnect
        QTRY_VERIFY(!model->busy());
        // An idle model alone could also mean that the reconnect has not begun, so the request
        // itself is waited for too.
        QTRY_COMPARE(m_fx->count(Endpoints::connect), 1);
        // Drops the reconnect's requests, so the order checked below holds only what findWorking()
        // sends.
        fake().clearRequests();

        // Busy: nothing at all.
        model->setBusy(true);
        model->setMessage(QStringLiteral("Не удалось подключиться"));
        awaitTask(model->findWorking());
        QVERIFY(fake().requests().isEmpty());
        QCOMPARE(model->selected(), OptText("country:DE"));
        model->setBusy(false);

        fake().on(Endpoints::profiles, FakeService::Reply::json(R"({"profiles":[]})"));
        fake().on(Endpoints::connect,
                  FakeService::Reply::json(R"({"error":"Не удалось подключиться"})", 502));
        awaitTask(model->findWorking());
        // The selection is given up for good: it stays automatic even though the connect that
        // followed failed.
        QCOMPARE(model->selected(), OptText());
        QStringList order;
        for (const auto& r : fake().requests())
            order.append(QString::fromLatin1(r.method) + u' ' + r.path);
        // The list is refreshed before connecting, and there is one connect only, so clearing the
        // selection must not start a reconnect of its own.
        QCOMPARE(order, (QStringList{"GET /api/profiles?refresh=1", "POST /api/connect", "GET /api/status"}));
        QCOMPARE(bodyOf(fake().requests(Endpoints::connect).at(0)),
                 (QJsonObject{{"name", ""}, {"auto", true}}));
        QCOMPARE(model->message(), OptText("Не удалось подключиться"));
        // After a failure the search is still on offer, so the user can try again although the
        // selection is already automatic.
        QVERIFY(model->canFindWorking());
    }
};

QUIB_TEST_GUILESS_MAIN(TestConnect)
#include "tst_connect.moc"
