#pragma once
// What a click on a notice's system notification does: open the notice's link, and only
// when it is an https link. When nothing on the desktop opens it (also when the handler
// fails after it started), a notification says so.

#include "platform/notifications.h"

#include <QObject>
#include <QUrl>

#include <optional>

class NoticeTap final : public QObject, public NotificationDelegate
{
    Q_OBJECT
public:
    // Created on first use, kept for the whole run.
    static NoticeTap& shared();

    // May be called on any thread; the link opens later on the main thread.
    void didReceive(const QVariantMap& userInfo) override;

    // The link under "url" when it is a text with the https scheme.
    static std::optional<QUrl> link(const QVariantMap& userInfo);

private:
    NoticeTap() = default;
};
