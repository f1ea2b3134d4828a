/*
 * Takes the link out of a clicked notification's userInfo and opens it. The check runs on the
 * calling thread; the opening is queued to the shared object's thread, and a failed one posts a
 * notification there.
 */
#include "noticetap.h"

#include "core/l10n.h"
#include "platform/sharedhelpers.h"
#include "platform/urlopener.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMetaType>

NoticeTap& NoticeTap::shared()
{
    // The static's initialiser runs once even if two threads ask first together, and the move
    // gives the object to the application's thread whichever thread created it.
    static NoticeTap* instance = [] {
        auto* tap = new NoticeTap;
        if (QCoreApplication::instance())
            tap->moveToThread(QCoreApplication::instance()->thread());
        return tap;
    }();
    return *instance;
}

void NoticeTap::didReceive(const QVariantMap& userInfo)
{
    const std::optional<QUrl> url = link(userInfo);
    if (!url)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, u = *url] {
            // No screen asked: the desktop's notifications say it, with the address, also
            // when the desktop's handler fails only after it started.
            UrlOpener::open(u, this, [](const QUrl& unopened) {
                LocalNotification said;
                said.identifier = QStringLiteral("quib.link");
                said.title = L(UrlOpener::failureTitle());
                said.body = unopened.toString();
                NotificationCenter::current().add(said);
            });
        },
        Qt::QueuedConnection);
}

std::optional<QUrl> NoticeTap::link(const QVariantMap& userInfo)
{
    const QVariant value = userInfo.value(QStringLiteral("url"));
    // A value of another type, such as a number, is refused here; toString would turn it into
    // text.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return safeLink(value.toString());
}
