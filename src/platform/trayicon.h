#pragma once
// The icon in the desktop's tray with its menu. Many desktops have no tray host; the
// icon then simply does not show, and the rest of the client does not care. A host may
// also come after the client (a panel that starts with it) or go (a panel restarting):
// the icon follows, and hostAvailableChanged says so.

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>

class QMenu;

class TrayIcon final : public QObject
{
    Q_OBJECT
public:
    // The menu is always set: some hosts show nothing without one.
    explicit TrayIcon(QMenu* menu, QObject* parent = nullptr);

    // Whether a tray host is there to show the icon now.
    static bool hostAvailable();
    // The last state hostAvailableChanged told.
    bool hostKnownAvailable() const { return m_hostAvailable; }

    void setIcon(const QIcon& icon);
    QIcon icon() const { return m_tray.icon(); }
    void setToolTip(const QString& text);
    void show();

Q_SIGNALS:
    // A plain click on the icon (hosts that open the menu on a click send none).
    void clicked();
    void hostAvailableChanged(bool available);

private Q_SLOTS:
    void recheckHost();

private:
    QSystemTrayIcon m_tray;
    bool m_hostAvailable = false;
};
