/*
 * Turns feed notices into system notifications and relays the in-process change signal through one
 * shared instance.
 */
#include "corenotifier.h"

#include "core/l10n.h"
#include "platform/notifications.h"

CoreNotifier& CoreNotifier::shared()
{
    // Never deleted, so it stays usable while other static objects are destroyed at exit.
    static CoreNotifier* instance = new CoreNotifier;
    return *instance;
}

void CoreNotifier::requestPermission()
{
    NotificationCenter::current().requestAuthorization();
}

void CoreNotifier::post()
{
    Q_EMIT changed();
}

void CoreNotifier::notify(const Notice& notice)
{
    LocalNotification n;
    n.identifier = QStringLiteral("quib.") + notice.id;
    n.title = notice.title;
    n.body = notice.text;
    if (notice.url && !notice.url->isEmpty())
        n.userInfo.insert(QStringLiteral("url"), *notice.url);
    NotificationCenter::current().add(n);
}

void CoreNotifier::notifyMore(qsizetype count)
{
    LocalNotification n;
    // The identifier is fixed, not built from a notice id, so summaries do not pile up.
    n.identifier = QStringLiteral("quib.more");
    n.title = L(QStringLiteral("Новые уведомления"));
    n.body = L(QStringLiteral("И ещё %lld — в списке уведомлений"), {QString::number(count)});
    NotificationCenter::current().add(n);
}
