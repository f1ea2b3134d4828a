// Start-up and the poll loop: one run per model, the first step one period later, the
// period from the windows on screen, and nothing left running after the model is gone.

#include "common/testmain.h"
#include "notices/corenotifier.h"
#include "notices/noticetap.h"
#include "testmodel.h"

#include <QDialog>
#include <QTest>
#include <QWidget>

using namespace std::chrono_literals;

// Time is moved by hand here. The fixture's sleeper records every period the poll loop asks for in
// asked, and wakeAll() ends the sleep, so a test can count steps and compare periods without
// waiting for them.
class TestPolling : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> m_fx;

private Q_SLOTS:
    // A new fixture for every test and data row starts the request and sleep counts from zero.
    // Models are locals of the test body, so they are gone before cleanup() destroys the fixture
    // they use.
    void init() { m_fx = std::make_unique<ModelFixture>(); }
    void cleanup() { m_fx.reset(); }

    void startRunsOnceAndPollsAfterOnePeriod()
    {
        m_fx->serveStatus(R"("loggedIn":false)");
        const auto model = m_fx->make();
        // The tray and the window start the model together.
        auto first = model->start();
        // Called while the first task is still unawaited. Both tasks must finish, with a single
        // status request between them.
        auto second = model->start();
        awaitTask(std::move(second));
        awaitTask(std::move(first));
        QCOMPARE(m_fx->count(Endpoints::status), 1);
        QVERIFY(model->ready());
        QVERIFY(model->vpnKnown());
        QCOMPARE(model->vpn(), VpnStatus::disconnected);

        // One poll task, asleep: no step before its period has passed.
        QVERIFY(m_fx->service.drained());
        QCOMPARE(m_fx->sleeper.asked.size(), 1);
        QCOMPARE(m_fx->count(Endpoints::status), 1);

        m_fx->sleeper.wakeAll();
        // The loop asks for its next sleep after the step, so once the second entry appears the
        // step's request has already been counted.
        QTRY_COMPARE(m_fx->sleeper.asked.size(), 2);
        QCOMPARE(m_fx->count(Endpoints::status), 2);

        // Starting a model that already runs must add neither a request nor a second poll loop.
        awaitTask(model->start());
        QVERIFY(m_fx->service.drained());
        QCOMPARE(m_fx->sleeper.asked.size(), 2);
        QCOMPARE(m_fx->count(Endpoints::status), 2);
    }

    void periodFollowsTheWindows_data()
    {
        QTest::addColumn<bool>("window");
        QTest::addColumn<bool>("home");
        QTest::addColumn<int>("ms");
        QTest::newRow("home on screen") << true << true << 2000;
        QTest::newRow("another screen") << true << false << 5000;
        // The missing window outweighs the home flag; otherwise this row would give 2000.
        QTest::newRow("no window, home flag still set") << false << true << 15000;
        QTest::newRow("no window") << false << false << 15000;
    }
    void periodFollowsTheWindows()
    {
        QFETCH(bool, window);
        QFETCH(bool, home);
        QFETCH(int, ms);
        m_fx->serveStatus();
        const auto model = m_fx->make();
        awaitTask(model->start());
        // This sleep was asked for before the row's values are applied, so it is 2000 ms in every
        // row. value(0) gives a zero period if the list is empty, which fails the comparison
        // instead of reading out of range.
        QCOMPARE(m_fx->sleeper.asked.value(0), 2000ms);

        // The period is chosen anew before every sleep.
        m_fx->windowShown = window;
        model->setHomeVisible(home);
        // pollEvery() is in seconds and the sleeper works in milliseconds: a row of 5000 expects
        // 5.0 here and 5000 ms below.
        QCOMPARE(model->pollEvery(), ms / 1000.0);
        m_fx->sleeper.wakeAll();
        QTRY_COMPARE(m_fx->sleeper.asked.size(), 2);
        // The row's period shows up in the second sleep; the one already under way keeps its
        // length.
        QCOMPARE(m_fx->sleeper.asked.at(1), std::chrono::milliseconds(ms));
    }

    void windowProbe()
    {
        // Without a probe set, the model looks at the application's own windows.
        const auto model = std::make_unique<OpenModel>(*m_fx->service.core, m_fx->clock);
        QCOMPARE(model->pollEvery(), 15.0);

        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(model->pollEvery(), 2.0);
        window.showMinimized();
        // The window system may report minimizing and restoring late, so these two checks retry,
        // while hide() takes effect at once and is compared directly.
        QTRY_COMPARE(model->pollEvery(), 15.0);
        window.showNormal();
        QTRY_COMPARE(model->pollEvery(), 2.0);
        window.hide();
        QCOMPARE(model->pollEvery(), 15.0);

        // Windows that cannot be the main one do not count.
        QWidget tool(nullptr, Qt::Tool);
        tool.show();
        QDialog dialog;
        dialog.show();
        // Waiting for the dialog to be exposed makes the next check meaningful: the period stays
        // at 15 seconds with the dialog really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(model->pollEvery(), 15.0);
    }

    void startLoggedIn()
    {
        m_fx->serveStatus(R"("state":"connected","connected":true,"profile":"🇩🇪 Берлин")");
        m_fx->fake().on(Endpoints::profiles, FakeService::Reply::json(oneServer));
        m_fx->fake().on(Endpoints::settings,
                        FakeService::Reply::json(
                            R"({"autoConnect":true,"killSwitch":false,"lanAllowed":false,"tunnel":{}})"));
        m_fx->fake().on(Endpoints::notices, FakeService::Reply::json(emptyFeed));
        const auto model = m_fx->make();
        bool loadedWhenReady = false;
        // The flag is taken inside the signal, because a check after start() could not tell
        // whether settings and servers were loaded before or after the model announced itself
        // ready.
        QObject::connect(model.get(), &AppModel::readyChanged, model.get(),
                         [&] { loadedWhenReady = model->settingsLoaded() && model->profiles().size() == 1; });
        awaitTask(model->start());
        QVERIFY(model->ready());
        QVERIFY(loadedWhenReady);
        QCOMPARE(model->vpn(), VpnStatus::connected);
        QVERIFY(!model->settings().killSwitch);
        QCOMPARE(m_fx->count(Endpoints::notices), 1);
        // The cast gives both sides the same pointer type, which QCOMPARE needs.
        QCOMPARE(m_fx->notifications.delegate(), static_cast<NotificationDelegate*>(&NoticeTap::shared()));
        QCOMPARE(m_fx->notifications.authorizationRequests, 1);
    }

    void startWithoutAccount_data()
    {
        QTest::addColumn<FakeService::Reply>("reply");
        // The report says connected but logged out. The state is still taken over, yet nothing
        // that needs an account may be requested.
        QTest::newRow("logged out") << FakeService::Reply::json(
            statusJson(R"("loggedIn":false,"state":"connected")"));
        QTest::newRow("service failing") << FakeService::Reply::json(R"({"error":"boom"})", 500);
        QTest::newRow("null report") << FakeService::Reply::json("null");
    }
    void startWithoutAccount()
    {
        QFETCH(FakeService::Reply, reply);
        m_fx->fake().on(Endpoints::status, reply);
        const auto model = m_fx->make();
        awaitTask(model->start());
        QVERIFY(model->ready());
        QVERIFY(model->vpnKnown());
        // The rows report different states, so the expected value is worked out from the status
        // the model holds rather than written as a constant.
        QCOMPARE(model->vpn(), AppModel::vpnState(model->status().state));
        QVERIFY(!model->settingsLoaded());
        QVERIFY(m_fx->service.drained());
        // The status request is the only one: settings, servers and notices are not asked for. A
        // failing service must not leave a message either, as the last check shows.
        QCOMPARE(m_fx->fake().requests().size(), 1);
        QVERIFY(!m_fx->notifications.delegate());
        QCOMPARE(m_fx->notifications.authorizationRequests, 0);
        QCOMPARE(model->message(), std::optional<QString>());
    }

    void postedChangeReloadsNotices()
    {
        m_fx->serveStatus(R"("loggedIn":false)");
        m_fx->fake().on(Endpoints::notices, FakeService::Reply::json(emptyFeed));
        auto model = m_fx->make();
        CoreNotifier::shared().post();
        QVERIFY(m_fx->service.drained());
        QCOMPARE(m_fx->count(Endpoints::notices), 0); // not observed before start

        awaitTask(model->start());
        // A logged-out start asks for no notices itself, so the one request counted next comes
        // from this post.
        CoreNotifier::shared().post();
        QTRY_COMPARE(m_fx->count(Endpoints::notices), 1);

        model.reset();
        // The notifier is shared and outlives the model, so a post made now must find no observer
        // left; the count stays at 1.
        CoreNotifier::shared().post();
        QVERIFY(m_fx->service.drained());
        QCOMPARE(m_fx->count(Endpoints::notices), 1);
    }

    void pollStopsWithTheModel()
    {
        m_fx->serveStatus();
        auto model = m_fx->make();
        awaitTask(model->start());
        model.reset();
        QVERIFY(m_fx->service.drained());
        // Wakes the sleep the destroyed model left behind. The loop has to end there, with no
        // second status request and no new sleep.
        m_fx->sleeper.wakeAll();
        QVERIFY(m_fx->service.drained());
        QCOMPARE(m_fx->count(Endpoints::status), 1);
        QCOMPARE(m_fx->sleeper.asked.size(), 1);
    }

    void pollStepOutlivedByItsRequest()
    {
        m_fx->serveStatus();
        auto model = m_fx->make();
        awaitTask(model->start());
        // Queued only after start() has finished, so the plain reply serves the start and the held
        // one goes to the first poll step.
        m_fx->fake().queue(Endpoints::status, FakeService::Reply::held(FakeService::Reply::json(
                                                  statusJson(R"("state":"connected","connected":true)"))));
        m_fx->sleeper.wakeAll();
        // The model may be destroyed only once the request is under way; any earlier and the case
        // under test would not arise.
        QTRY_COMPARE(m_fx->fake().heldCount(), 1);
        QCOMPARE(m_fx->count(Endpoints::status), 2);
        model.reset();
        m_fx->fake().release();
        QVERIFY(m_fx->service.drained());
        // The late reply reports a connection, but with the model gone it must lead to no further
        // sleep and no overlay call.
        QCOMPARE(m_fx->sleeper.asked.size(), 1);
        QVERIFY(m_fx->overlayCalls.isEmpty());
    }

    // Every operation that waits for the service, its model destroyed meanwhile.
    void destroyedWhileWaiting_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char* op : {"start", "connect", "toggle", "measure", "findWorking", "loadProfiles",
                               "loadSettings", "connectWithoutPQ", "askNotices"})
            QTest::newRow(op) << QString::fromLatin1(op);
    }
    void destroyedWhileWaiting()
    {
        QFETCH(QString, operation);
        // Every reply waits until the model is gone.
        const FakeService::Reply slow = FakeService::Reply::held(
            FakeService::Reply::json(statusJson(R"("state":"connected","connected":true)")));
        // Both methods are registered for every path, so whichever one an operation uses, its
        // reply is held.
        for (const char* method : {"GET", "POST"}) {
            for (const char* path : {Endpoints::status.path, "/api/connect", "/api/disconnect", "/api/probe",
                                     "/api/profiles", "/api/settings", "/api/notices"})
                m_fx->fake().on(method, path, slow);
        }
        auto model = m_fx->make<OpenModel>();
        model->setSettingsLoaded(true);
        model->feed({{"state", "connecting"}});
        // The lambda is no coroutine: it returns the operation's own task, so its captures are not
        // needed after this statement. A new row needs its own branch here, since a name without
        // one runs askNotices().
        QCoro::Task<> task = [&]() -> QCoro::Task<> {
            if (operation == u"start")
                return model->start();
            if (operation == u"connect")
                return model->connect();
            if (operation == u"toggle")
                return model->toggle();
            if (operation == u"measure")
                return model->measure();
            if (operation == u"findWorking")
                return model->findWorking();
            if (operation == u"loadProfiles")
                return model->loadProfiles(true);
            if (operation == u"loadSettings")
                return model->loadSettings();
            if (operation == u"connectWithoutPQ")
                return model->connectWithoutPQ();
            return model->askNotices();
        }();
        // One held request shows that the operation has reached the service and is waiting there.
        QTRY_COMPARE(m_fx->fake().heldCount(), 1);
        // The order matters: the model goes first, then the reply arrives, and only then is the
        // task awaited. The task must run to its end without the model.
        model.reset();
        m_fx->fake().release();
        awaitTask(std::move(task));
        QVERIFY(m_fx->service.drained());
        // An operation that carried on after its reply would send a second request, so the total
        // has to stay at one.
        QCOMPARE(m_fx->fake().requests().size(), 1);
    }
};

// windowProbe() creates widgets, which need a QApplication, so the guiless main would not do here.
QUIB_TEST_MAIN(TestPolling)
#include "tst_polling.moc"
