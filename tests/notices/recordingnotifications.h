#pragma once
// A notification centre that keeps what would have been shown, installed as the current
// one for its lifetime.

#include "platform/notifications.h"

class RecordingNotifications : public NotificationCenter
{
public:
    RecordingNotifications() { NotificationCenter::setCurrent(this); }

    void requestAuthorization() override { ++authorizationRequests; }
    void add(const LocalNotification& notification) override { posted.append(notification); }

    // The user clicks the last notification posted with this identifier.
    bool click(const QString& identifier)
    {
        for (auto it = posted.crbegin(); it != posted.crend(); ++it) {
            if (it->identifier == identifier) {
                deliverClick(it->userInfo);
                return true;
            }
        }
        return false;
    }

    QStringList identifiers() const
    {
        QStringList out;
        for (const LocalNotification& n : posted)
            out.append(n.identifier);
        return out;
    }

    QList<LocalNotification> posted;
    int authorizationRequests = 0;
};
