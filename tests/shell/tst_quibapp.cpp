// The application entry: launch arguments, the window's size and life, the tray.

#include "common/testmain.h"
#include "shellfixture.h"

#include "design/kit/quibaskhost.h"
#include "design/motion/litegraphicsroot.h"
#include "platform/trayicon.h"
#include "shell/mainwindow.h"
#include "shell/menubarmenu.h"
#include "shell/quibapp.h"
#include "shell/rootview.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

class TestQuibApp : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> m_f;

    std::unique_ptr<QUIBApp> makeApp(const QStringList& arguments)
    {
        m_f->service.service.on(Endpoints::status, FakeService::Reply::json(statusJson()));
        return std::make_unique<QUIBApp>(arguments, [this] { return m_f->make(); });
    }

private Q_SLOTS:
    void init() { m_f = std::make_unique<ShellFixture>(); }
    void cleanup() { m_f.reset(); }

    void trayArgument_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("tray");
        QTest::newRow("none") << QStringList{"QUIB"} << false;
        QTest::newRow("tray") << QStringList{"QUIB", "--tray"} << true;
        QTest::newRow("tray among others") << QStringList{"QUIB", "-v", "--tray", "x"} << true;
        QTest::newRow("longer") << QStringList{"QUIB", "--tray=1"} << false;
        QTest::newRow("other case") << QStringList{"QUIB", "--Tray"} << false;
        QTest::newRow("inside another") << QStringList{"QUIB", "x--tray"} << false;
    }
    void trayArgument()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, tray);
        QCOMPARE(QUIBApp::startInTray(arguments), tray);
    }

    void windowSize_data()
    {
        QTest::addColumn<std::optional<int>>("available");
        QTest::addColumn<QSize>("size");
        QTest::newRow("900") << std::optional<int>(900) << QSize(440, 840);
        QTest::newRow("700") << std::optional<int>(700) << QSize(440, 660);
        QTest::newRow("1440") << std::optional<int>(1440) << QSize(440, 840);
        QTest::newRow("880") << std::optional<int>(880) << QSize(440, 840);
        QTest::newRow("no screen") << std::optional<int>() << QSize(440, 840);
        // An output switched off leaves a screen with no usable height: the full height.
        QTest::newRow("1") << std::optional<int>(1) << QSize(440, 840);
        QTest::newRow("0") << std::optional<int>(0) << QSize(440, 840);
        QTest::newRow("41") << std::optional<int>(41) << QSize(440, 840);
        QTest::newRow("359") << std::optional<int>(359) << QSize(440, 840);
        QTest::newRow("360") << std::optional<int>(360) << QSize(440, 320);
        QTest::newRow("600") << std::optional<int>(600) << QSize(440, 560);
    }
    void windowSize()
    {
        QFETCH(std::optional<int>, available);
        QFETCH(QSize, size);
        QCOMPARE(MainWindow::frameSize(available), size);
        // Fixed: the user cannot resize it.
        auto model = m_f->make();
        MainWindow window(*model, m_f->defaults.store(), m_f->desktop, available);
        QCOMPARE(window.size(), size);
        QCOMPARE(window.minimumSize(), size);
        QCOMPARE(window.maximumSize(), size);
    }

    void launchInTray()
    {
        auto app = makeApp({"QUIB", "--tray"});
        app->launch();
        QVERIFY(app->startsInTray());
        QVERIFY(!app->window());
        QVERIFY(app->menu());
        QVERIFY(app->tray());
        // The model starts without any window: the service is polled.
        QTRY_VERIFY(m_f->service.service.count(Endpoints::status) >= 1);
        // Opening from the menu builds the window, splash first.
        app->menu()->openAction()->trigger();
        QVERIFY(app->window());
        QVERIFY(app->window()->isVisible());
        QVERIFY(app->window()->root()->splash());
    }

    void launchWithWindow()
    {
        auto app = makeApp({"QUIB", "--tray=1"});
        app->launch();
        QPointer<MainWindow> window = app->window();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->objectName(), QStringLiteral("main"));
        QCOMPARE(window->width(), 440);
        QCOMPARE(window->height(), MainWindow::frameSize(MainWindow::availableHeight()).height());
        // The question host lies over everything else in the window.
        QCOMPARE(window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).last(), window->askHost());
        QVERIFY(window->findChild<LiteGraphicsRoot*>());
        // Quit works from the window too.
        QVERIFY(window->actions().contains(app->menu()->quitAction()));
        QTRY_VERIFY(m_f->service.service.count(Endpoints::status) >= 1);

        // Without a tray host, closing the window ends the client; with one it does not.
        QCOMPARE(QApplication::quitOnLastWindowClosed(), !TrayIcon::hostAvailable());

        // Closing drops the window; opening again builds it anew with its splash.
        RootView* firstRoot = window->root();
        window->root()->finishSplash();
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
        QVERIFY(!app->window());
        app->openWindow();
        QVERIFY(app->window());
        QVERIFY(app->window()->root() != firstRoot);
        QVERIFY(app->window()->root()->splash());
        // Opening an open window keeps it.
        MainWindow* same = app->window();
        app->openWindow();
        QCOMPARE(app->window(), same);
    }

    // Built while no screen had a usable height, the window takes its height from the
    // screen when it comes or changes.
    void windowFollowsScreen()
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        auto model = m_f->make();
        MainWindow window(*model, m_f->defaults.store(), m_f->desktop, 1);
        QCOMPARE(window.size(), QSize(440, 840));
        Q_EMIT screen->availableGeometryChanged(QRect(0, 0, 1280, 700));
        QCOMPARE(window.size(), QSize(440, 660));
        QCOMPARE(window.maximumSize(), QSize(440, 660));
        Q_EMIT screen->availableGeometryChanged(QRect(0, 0, 1280, 20));
        QCOMPARE(window.size(), QSize(440, 840));
        // A screen that comes: the window is sized for the one it is on.
        Q_EMIT qApp->screenAdded(screen);
        QCOMPARE(window.size(), MainWindow::frameSize(screen->availableGeometry().height()));
        Q_EMIT screen->availableGeometryChanged(QRect(0, 0, 1280, 900));
        QCOMPARE(window.size(), QSize(440, 840));
    }

    // A fixed window offers no maximize button: it would do nothing.
    void noMaximizeButton()
    {
        auto model = m_f->make();
        MainWindow window(*model, m_f->defaults.store(), m_f->desktop, 900);
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    }

    // Each way of opening brings a minimized window back.
    void minimizedWindowComesBack_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("menu") << "menu";
        QTest::newRow("tray click") << "tray";
        QTest::newRow("second launch") << "launch";
    }
    void minimizedWindowComesBack()
    {
        QFETCH(QString, way);
        auto app = makeApp({"QUIB"});
        app->launch();
        QPointer<MainWindow> window = app->window();
        QVERIFY(window);
        window->showMinimized();
        QVERIFY(window->isMinimized());
        if (way == u"menu")
            app->menu()->openAction()->trigger();
        else if (way == u"tray")
            Q_EMIT app->tray()->clicked();
        else
            app->openWindow(); // what the running client does when a second one asks
        QCOMPARE(app->window(), window.data());
        QVERIFY(!window->isMinimized());
        QVERIFY(!(window->windowState() & Qt::WindowMinimized));
        QVERIFY(window->isVisible());
    }

    void oneModelForTheRun()
    {
        int made = 0;
        QUIBApp app({"QUIB"}, [&] {
            ++made;
            return m_f->make();
        });
        QCOMPARE(made, 0);
        AppModel* model = &app.model();
        app.launch();
        app.openWindow();
        QCOMPARE(&app.model(), model);
        QCOMPARE(made, 1);
    }
};

QUIB_TEST_MAIN(TestQuibApp)
#include "tst_quibapp.moc"
