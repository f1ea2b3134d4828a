/*
 * Chooses the centre the client talks to and hands clicks to its delegate, if one is set. An
 * installed centre is borrowed, not owned, and goes before the live one, which is created on first
 * need.
 */
#include "notifications.h"

#include "freedesktopnotifications.h"

#include <QDBusConnection>

namespace {
NotificationCenter* installed = nullptr;
} // namespace

NotificationCenter& NotificationCenter::current()
{
    if (installed)
        return *installed;
    // Kept for the whole run: it tracks the ids of shown notifications.
    static NotificationCenter* live = new FreedesktopNotifications(QDBusConnection::sessionBus());
    return *live;
}

void NotificationCenter::setCurrent(NotificationCenter* center)
{
    installed = center;
}

NotificationCenter::NotificationCenter(QObject* parent) : QObject(parent) {}

NotificationCenter::~NotificationCenter()
{
    // Keeps current() from returning a destroyed centre.
    if (installed == this)
        installed = nullptr;
}

void NotificationCenter::deliverClick(const QVariantMap& userInfo)
{
    if (m_delegate)
        m_delegate->didReceive(userInfo);
}
