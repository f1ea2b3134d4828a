#pragma once
// NotificationCenter over org.freedesktop.Notifications. Every call is asynchronous, so a
// bus without a notification server costs nothing and shows nothing. The ids the server
// hands out are tracked until it reports the notification closed; only clicks on those,
// sent by the server that owns the name, reach the delegate.

#include "notifications.h"

#include <QDBusConnection>
#include <QHash>
#include <QList>

class FreedesktopNotifications final : public NotificationCenter
{
    Q_OBJECT
public:
    // How many notifications are tracked for clicks; a server that never reports one
    // closed makes the oldest be forgotten beyond this. Also the most that wait for the
    // server's capabilities.
    static constexpr qsizetype tracked = 64;

    explicit FreedesktopNotifications(QDBusConnection bus, QObject* parent = nullptr);

    void add(const LocalNotification& notification) override;

    // Server ids of the notifications on screen now.
    QList<uint> shownIds() const { return m_userInfo.keys(); }

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& action);
    void onClosed(uint id, uint reason);

private:
    // Whether the server renders markup in bodies; learnt once per server start.
    enum class Markup { Unknown, Asking, Plain, Rendered };

    void askCapabilities();
    void notify(const LocalNotification& notification);
    void track(const QString& identifier, uint id, const QVariantMap& userInfo);
    void forget(uint id);

    QDBusConnection m_bus;
    Markup m_markup = Markup::Unknown;
    QList<LocalNotification> m_waiting;  // posted while the capabilities are asked
    QHash<uint, QVariantMap> m_userInfo; // server id → user info
    QHash<QString, uint> m_serverIds;    // identifier → server id
    QList<uint> m_order;                 // tracked server ids, oldest first
};
