/*
 * Sends local notifications to the desktop's server over D-Bus and turns clicks on them into
 * deliverClick calls. The first one added waits in m_waiting while the server is asked what it can
 * render; the answer sets m_markup and releases the queue, and later ones go straight out. Each
 * Notify reply brings a server id, which track files with the user info for the two signal
 * handlers to look up. A failed call returns m_markup to Unknown, so the next add asks again.
 */
#include "freedesktopnotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
const QString appName = QStringLiteral("QUIB");
const QString defaultAction = QStringLiteral("default");
// The desktop's usual sound for a new message.
const QString soundName = QStringLiteral("message-new-instant");
constexpr int serverDefaultExpiry = -1;
} // namespace

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus, QObject* parent)
    : NotificationCenter(parent), m_bus(std::move(bus))
{
    if (!m_bus.isConnected())
        return;
    // Naming the service makes the bus deliver only signals sent by the owner of the name.
    m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onClosed(uint, uint)));
}

// Nothing is sent before it is known whether the body needs escaping. Only Unknown starts the
// question; while it is Asking, further notifications just join the queue, and past 64 the oldest
// one waiting is dropped.
void FreedesktopNotifications::add(const LocalNotification& notification)
{
    if (!m_bus.isConnected())
        return;
    switch (m_markup) {
    case Markup::Plain:
    case Markup::Rendered:
        notify(notification);
        return;
    case Markup::Asking:
        m_waiting.append(notification);
        if (m_waiting.size() > tracked)
            m_waiting.removeFirst();
        return;
    case Markup::Unknown:
        m_waiting.append(notification);
        if (m_waiting.size() > tracked)
            m_waiting.removeFirst();
        askCapabilities();
        return;
    }
}

void FreedesktopNotifications::askCapabilities()
{
    // Set before the call goes out, so that notifications added until the answer comes do not ask
    // again.
    m_markup = Markup::Asking;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QStringList> reply = *w;
        const QList<LocalNotification> waiting = std::exchange(m_waiting, {});
        if (reply.isError()) {
            // No server: drop what waited and ask again with the next notification.
            m_markup = Markup::Unknown;
            return;
        }
        // Must be settled before the loop below, since notify reads it to choose escaped or raw
        // text.
        m_markup = reply.value().contains(QStringLiteral("body-markup")) ? Markup::Rendered : Markup::Plain;
        for (const LocalNotification& n : waiting)
            notify(n);
    });
}

void FreedesktopNotifications::notify(const LocalNotification& notification)
{
    // The service's texts are shown as they come, never read as markup.
    const QString body = m_markup == Markup::Rendered ? notification.body.toHtmlEscaped() : notification.body;
    // Zero asks the server for a new notification; a known id replaces the one shown for this
    // identifier.
    const uint replaces = m_serverIds.value(notification.identifier, 0);
    const QVariantMap hints{{QStringLiteral("sound-name"), soundName}};
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // Order and types make up the Notify signature, so the replaced id has to go as uint and the
    // expiry as int. Actions are pairs of key and label.
    call << appName << replaces << QString() << notification.title << body
         << QStringList{defaultAction, QString()} << hints << serverDefaultExpiry;

    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, identifier = notification.identifier,
             userInfo = notification.userInfo](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<uint> reply = *w;
                if (reply.isError()) {
                    m_markup = Markup::Unknown;
                    return;
                }
                track(identifier, reply.value(), userInfo);
            });
}

void FreedesktopNotifications::track(const QString& identifier, uint id, const QVariantMap& userInfo)
{
    // A replaced notification keeps its server id: it moves to the newest end.
    const uint replaced = m_serverIds.value(identifier, 0);
    // If an identifier had id 5 and the server now answers 9, 5 is dropped here so that its
    // entries do not linger beside those of 9.
    if (replaced != 0 && replaced != id)
        forget(replaced);
    m_order.removeOne(id);
    m_order.append(id);
    m_userInfo.insert(id, userInfo);
    m_serverIds.insert(identifier, id);
    while (m_order.size() > tracked)
        forget(m_order.first());
}

// Clears the id from all three containers, which have to agree on what is tracked. It is taken by
// value because track passes an element of the list it is removed from.
void FreedesktopNotifications::forget(uint id)
{
    m_order.removeOne(id);
    m_userInfo.remove(id);
    m_serverIds.removeIf([id](const auto& entry) { return entry.value() == id; });
}

void FreedesktopNotifications::onActionInvoked(uint id, const QString& action)
{
    if (action != defaultAction)
        return;
    const auto it = m_userInfo.constFind(id);
    if (it == m_userInfo.constEnd())
        return;
    deliverClick(*it);
}

void FreedesktopNotifications::onClosed(uint id, uint /*reason*/)
{
    if (!m_userInfo.contains(id))
        return;
    // This frees the identifier too, so its next notification is sent with 0 and appears as a new
    // one.
    forget(id);
}
