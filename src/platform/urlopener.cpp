#include "urlopener.h"

#include <QDesktopServices>

namespace {
UrlOpener::Handler& handler()
{
    static UrlOpener::Handler h;
    return h;
}
} // namespace

void UrlOpener::open(const QUrl& url)
{
    if (handler())
        handler()(url);
    else
        QDesktopServices::openUrl(url);
}

void UrlOpener::setHandler(Handler h)
{
    handler() = std::move(h);
}
