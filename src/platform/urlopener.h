#pragma once
// Opens a link in the user's browser. Tests install a handler that records instead.

#include <QUrl>

#include <functional>

class UrlOpener final
{
public:
    using Handler = std::function<void(const QUrl&)>;

    static void open(const QUrl& url);
    // An empty handler goes back to the desktop's own link handling.
    static void setHandler(Handler handler);
};
