#include "trayicon.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QMenu>

namespace {
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

// The platform's native interface, which tells when the X11 tray's manager window comes or
// goes. Its class is private to Qt; it is a QObject with no other base.
QObject* nativeInterface()
{
    auto* native = reinterpret_cast<QObject*>(QGuiApplication::platformNativeInterface());
    return native && native->inherits("QPlatformNativeInterface") ? native : nullptr;
}
} // namespace

TrayIcon::TrayIcon(QMenu* menu, QObject* parent) : QObject(parent)
{
    m_tray.setContextMenu(menu);
    connect(&m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            Q_EMIT clicked();
    });
    // Asking once also starts the platform's watch on the X11 tray selection.
    m_hostAvailable = hostAvailable();
    if (QObject* native = nativeInterface())
        connect(native, SIGNAL(systemTrayWindowChanged(QScreen*)), this, SLOT(recheckHost()));
    // A D-Bus tray: its watcher and the hosts that register with it.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        auto* watcher =
            new QDBusServiceWatcher(watcherService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &TrayIcon::recheckHost);
        for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
            bus.connect(watcherService, QStringLiteral("/StatusNotifierWatcher"), watcherService,
                        QString::fromLatin1(signal), this, SLOT(recheckHost()));
    }
}

bool TrayIcon::hostAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::recheckHost()
{
    const bool available = hostAvailable();
    if (available == m_hostAvailable)
        return;
    m_hostAvailable = available;
    Q_EMIT hostAvailableChanged(available);
}

void TrayIcon::setIcon(const QIcon& icon)
{
    m_tray.setIcon(icon);
}

void TrayIcon::setToolTip(const QString& text)
{
    m_tray.setToolTip(text);
}

void TrayIcon::show()
{
    m_tray.show();
}
