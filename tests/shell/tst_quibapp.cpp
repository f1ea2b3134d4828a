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
