#include "noticetap.h"

#include "platform/urlopener.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMetaType>

NoticeTap& NoticeTap::shared()
{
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
    QMetaObject::invokeMethod(this, [u = *url] { UrlOpener::open(u); }, Qt::QueuedConnection);
}

std::optional<QUrl> NoticeTap::link(const QVariantMap& userInfo)
{
    const QVariant value = userInfo.value(QStringLiteral("url"));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    // QUrl lower-cases the scheme, so the raw text must already say "https:".
    if (!text.startsWith(QLatin1String("https:")))
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https"))
        return std::nullopt;
    return url;
}
