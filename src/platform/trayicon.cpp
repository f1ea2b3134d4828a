#include "trayicon.h"

#include <QMenu>

TrayIcon::TrayIcon(QMenu* menu, QObject* parent) : QObject(parent)
{
    m_tray.setContextMenu(menu);
    connect(&m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            Q_EMIT clicked();
    });
}

bool TrayIcon::hostAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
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
