#include "urlopener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLoggingCategory>
#include <QWidget>

namespace {
UrlOpener::Handler& handler()
{
    static UrlOpener::Handler h;
    return h;
}

bool systemOpen(const QUrl& url)
{
    // Qt says on stderr that it found no browser; the screen says it to the user instead.
    QLoggingCategory* category = QLoggingCategory::defaultCategory();
    const bool warned = category && category->isWarningEnabled();
    if (warned)
        category->setEnabled(QtWarningMsg, false);
    const bool opened = QDesktopServices::openUrl(url);
    if (warned)
        category->setEnabled(QtWarningMsg, true);
    return opened;
}
} // namespace

QEvent::Type UrlOpener::FailedEvent::type()
{
    static const QEvent::Type t = QEvent::Type(QEvent::registerEventType());
    return t;
}

bool UrlOpener::open(const QUrl& url, QWidget* from)
{
    const bool opened = handler() ? handler()(url) : systemOpen(url);
    if (opened)
        return true;
    for (QWidget* w = from; w; w = w->parentWidget()) {
        FailedEvent event(url);
        event.setAccepted(false);
        QCoreApplication::sendEvent(w, &event);
        if (event.isAccepted())
            break;
    }
    return false;
}

void UrlOpener::setHandler(Handler h)
{
    handler() = std::move(h);
}

QString UrlOpener::failureText(const QUrl& url)
{
    return failureTitle() + QStringLiteral(": ") + url.toString();
}

QString UrlOpener::failureTitle()
{
    return QStringLiteral("Не удалось открыть ссылку");
}
