#include "quibapp.h"

#include "model/appmodel.h"
#include "platform/desktopprobes.h"
#include "platform/trayicon.h"
#include "platform/userdefaults.h"
#include "shell/mainwindow.h"
#include "shell/menubarlabel.h"
#include "shell/menubarmenu.h"

#include <QApplication>
#include <QEvent>

#include <cstdio>

bool QUIBApp::startInTray(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("--tray"), Qt::CaseSensitive);
}

QUIBApp::QUIBApp(QStringList arguments, ModelFactory factory, QObject* parent)
    : QObject(parent), m_startInTray(startInTray(arguments)), m_factory(std::move(factory))
{
    if (!m_factory)
        m_factory = [] { return std::make_unique<AppModel>(); };
}

QUIBApp::~QUIBApp()
{
    // The window reads the model: it goes first.
    delete m_window;
}

AppModel& QUIBApp::model()
{
    if (!m_model)
        m_model = m_factory();
    return *m_model;
}

UserDefaults& QUIBApp::defaults() const
{
    return UserDefaults::standard();
}

DesktopProbes& QUIBApp::desktop() const
{
    return DesktopProbes::shared();
}

void QUIBApp::launch()
{
    m_menu = std::make_unique<MenuBarMenu>(
        model(), defaults(), [this] { openWindow(); }, [] { QCoreApplication::quit(); });
    m_tray = std::make_unique<TrayIcon>(m_menu->menu());
    connect(m_tray.get(), &TrayIcon::clicked, this, &QUIBApp::openWindow);
    m_label = std::make_unique<MenuBarLabel>(model(), *m_tray);
    m_tray->show();
    // Without a tray host a closed window would leave the client out of reach. The host
    // may come after the client, as a panel started with it does, or go: the choice
    // follows it and is made again as the window closes.
    QApplication::setQuitOnLastWindowClosed(!m_tray->hostKnownAvailable());
    connect(m_tray.get(), &TrayIcon::hostAvailableChanged, this, &QUIBApp::trayHostChanged);
    m_trayGone.setSingleShot(true);
    m_trayGone.setInterval(trayGoneGraceMs);
    connect(&m_trayGone, &QTimer::timeout, this, [this] {
        // Still no tray and no window: the window comes back rather than the client
        // running on out of reach.
        if (!TrayIcon::hostAvailable() && !(m_window && m_window->isVisible()))
            openWindow();
    });
    if (!m_startInTray)
        openWindow();
    else if (!TrayIcon::hostAvailable())
        std::fprintf(stderr, "QUIB: this desktop shows no tray icons, so the client runs without a window; "
                             "launch QUIB again to open it\n");
}

void QUIBApp::openWindow()
{
    if (!m_window) {
        m_window = new MainWindow(model(), defaults(), desktop());
        if (m_menu) {
            // Quit works from the window as well as from the menu.
            m_menu->quitAction()->setShortcutContext(Qt::ApplicationShortcut);
            m_window->addAction(m_menu->quitAction());
        }
        m_window->installEventFilter(this);
    }
    // A minimized window comes back: showing alone leaves it iconic.
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void QUIBApp::trayHostChanged(bool available)
{
    QApplication::setQuitOnLastWindowClosed(!available);
    // A panel that restarts is back within moments: the window waits for that.
    if (available)
        m_trayGone.stop();
    else if (!(m_window && m_window->isVisible()))
        m_trayGone.start();
}

bool QUIBApp::eventFilter(QObject* watched, QEvent* event)
{
    // Compared as objects: the filter also sees the window while it is destroyed, when it is
    // no longer a MainWindow.
    if (event->type() == QEvent::Close && watched == static_cast<QObject*>(m_window.get()))
        QApplication::setQuitOnLastWindowClosed(!TrayIcon::hostAvailable());
    return QObject::eventFilter(watched, event);
}
