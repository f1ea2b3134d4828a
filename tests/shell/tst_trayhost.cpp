// The tray host as a desktop gives it: a panel that starts after the client and one that
// goes away. Closing the window keeps the client while a host shows its icon; a host that
// leaves while the window is closed brings the window back. That needs a desktop platform:
// from the offscreen run the test starts itself again under a virtual display with a
// session bus of its own (or skips, with the reason, where the machine has neither). The
// host is a bare X11 tray manager the test plays on that display. By hand:
//   xvfb-run -a dbus-run-session -- env QT_QPA_PLATFORM=xcb build/tests/tests_shell tst_trayhost

#include "common/desktoprun.h"
#include "common/testmain.h"
#include "shellfixture.h"

#include "platform/trayicon.h"
#include "shell/mainwindow.h"
#include "shell/quibapp.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, false, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// A tray manager on a connection of its own: it takes the screen's tray selection,
// announces itself to the root window as the tray protocol says, and counts the icons
// that ask to dock.
class FakeTrayHost
{
public:
    FakeTrayHost()
    {
        m_c = xcb_connect(nullptr, &m_screenNumber);
        if (xcb_connection_has_error(m_c))
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (int i = 0; i < m_screenNumber; ++i)
            xcb_screen_next(&it);
        m_root = it.data->root;
        m_selection =
            atom(m_c, QByteArray("_NET_SYSTEM_TRAY_S" + QByteArray::number(m_screenNumber)).constData());
        m_opcode = atom(m_c, "_NET_SYSTEM_TRAY_OPCODE");
        m_manager = atom(m_c, "MANAGER");
    }
    ~FakeTrayHost()
    {
        if (m_c)
            xcb_disconnect(m_c);
    }
    bool connected() const { return !xcb_connection_has_error(m_c); }

    void start()
    {
        m_window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(m_c, m_window, m_selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = m_root;
        event.type = m_manager;
        event.data.data32[0] = XCB_CURRENT_TIME;
        event.data.data32[1] = m_selection;
        event.data.data32[2] = m_window;
        xcb_send_event(m_c, false, m_root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(m_c);
    }
    // The manager's window goes, and with it the selection.
    void stop()
    {
        xcb_destroy_window(m_c, m_window);
        xcb_flush(m_c);
        m_window = XCB_WINDOW_NONE;
    }

    // Dock requests received so far.
    int dockRequests()
    {
        while (xcb_generic_event_t* e = xcb_poll_for_event(m_c)) {
            if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
                if (m->type == m_opcode && m->data.data32[1] == 0) // SYSTEM_TRAY_REQUEST_DOCK
                    ++m_docks;
            }
            std::free(e);
        }
        return m_docks;
    }

private:
    xcb_connection_t* m_c = nullptr;
    int m_screenNumber = 0;
    xcb_window_t m_root = XCB_WINDOW_NONE, m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_selection = XCB_ATOM_NONE, m_opcode = XCB_ATOM_NONE, m_manager = XCB_ATOM_NONE;
    int m_docks = 0;
};

} // namespace

class TestTrayHost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The normal run is offscreen, where no tray host can exist: the test runs again in a
    // child on a virtual display with a session bus of its own, when the machine has both.
    void onTheDesktop()
    {
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            QSKIP("this run is on the desktop already");
        quib::tests::runOnVirtualDesktop(
            {quib::tests::ownCommand() + QStringList{QStringLiteral("lateHostComesAndGoes")},
             {QStringLiteral("QUIB_TRAY_REQUIRED=1")},
             QSize(1280, 900)});
    }

    void lateHostComesAndGoes()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            if (qEnvironmentVariableIsSet("QUIB_TRAY_REQUIRED"))
                QFAIL("the tray needs a desktop platform (xcb)");
            QSKIP("the tray needs a desktop platform (xcb); this run is offscreen");
        }
        FakeTrayHost host;
        QVERIFY(host.connected());
        ShellFixture f;
        f.service.service.on(Endpoints::status, FakeService::Reply::json(statusJson()));
        QUIBApp app({QStringLiteral("QUIB")}, [&f] { return f.make(); });
        app.launch();
        QVERIFY(app.window());
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));

        // No host yet: closing the window would end the client.
        QVERIFY(!TrayIcon::hostAvailable());
        QVERIFY(QApplication::quitOnLastWindowClosed());

        // The panel starts: the icon docks in it, and closing the window keeps the client.
        host.start();
        QTRY_VERIFY(app.tray()->hostKnownAvailable());
        QVERIFY(!QApplication::quitOnLastWindowClosed());
        QTRY_VERIFY(host.dockRequests() >= 1);
        QPointer<MainWindow> window = app.window();
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
        QVERIFY(!QApplication::quitOnLastWindowClosed());

        // The panel goes while the window is closed: the window comes back, and closing it
        // again would end the client.
        host.stop();
        QTRY_VERIFY(!app.tray()->hostKnownAvailable());
        QVERIFY(QApplication::quitOnLastWindowClosed());
        QTRY_VERIFY_WITH_TIMEOUT(app.window() && app.window()->isVisible(), QUIBApp::trayGoneGraceMs + 10000);

        // A panel that restarts at once does not bring the window up: the host comes back
        // within the grace, and the icon docks again.
        const int docked = host.dockRequests();
        app.window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        host.start();
        QTRY_VERIFY(app.tray()->hostKnownAvailable());
        QTRY_VERIFY(host.dockRequests() > docked);
        host.stop();
        QTRY_VERIFY(!app.tray()->hostKnownAvailable());
        QVERIFY(app.windowReturnPending());
        host.start();
        QTRY_VERIFY(app.tray()->hostKnownAvailable());
        QVERIFY(!app.windowReturnPending());
        QVERIFY(!app.window());
    }
};

QUIB_TEST_MAIN(TestTrayHost)
#include "tst_trayhost.moc"
