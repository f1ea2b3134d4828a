#pragma once
// The client's notice messenger: the in-process "quib.notices.changed" notice, which the
// app model answers by reloading the feed, and the system notification of a new notice.

#include "notice.h"

#include <QObject>

class CoreNotifier final : public QObject
{
    Q_OBJECT
public:
    // Created on first use, kept for the whole run.
    static CoreNotifier& shared();

    // Asks the notification centre for leave to notify; the answer is ignored.
    static void requestPermission();

    // Posts "quib.notices.changed": every observer of changed() hears it.
    void post();

    // Shows the notice as a system notification: its title and text, identifier "quib."
    // and its id, and its link as user info when it has a non-empty one.
    void notify(const Notice& notice);
    // One notification for `count` new notices that were not shown one by one; it replaces
    // the previous summary.
    void notifyMore(qsizetype count);

Q_SIGNALS:
    void changed();

private:
    CoreNotifier() = default;
};
