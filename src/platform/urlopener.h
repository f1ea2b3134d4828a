#pragma once
// Opens a link in the user's browser. When nothing on the desktop can open it, the
// failure goes to the screen the link was on: a FailedEvent climbs from the widget that
// asked to its ancestors until one takes it and says so where it shows its messages.
//
// The desktop's link handler (xdg-open, or xdg-email for a new e-mail) is started here
// and watched without waiting on it: one that is there but finds no browser exits with
// an error at once, and that is a failure like no handler at all. A handler that has not
// failed within a few seconds has opened the link (it may stay as long as the browser it
// started). So a failure may be known only after open() has returned; it then reaches
// the screen the same way.
// Tests install a handler of their own (one that records, or one that fails), or a
// desktop command and a window of their own to drive the watch by hand.

#include <QEvent>
#include <QObject>
#include <QUrl>

#include <functional>

class QWidget;

class UrlOpener final
{
public:
    // What takes a link in place of the desktop's own handling: true when it took it.
    using Handler = std::function<bool(const QUrl&)>;
    // What is told of a link that could not be opened.
    using Failed = std::function<void(const QUrl&)>;
    // Calls `expire` once the handler has had its time to fail, unless `owner` is gone first.
    using Window = std::function<void(QObject* owner, std::function<void()> expire)>;

    // False when the link could not be opened; the failure is then told to `from`'s screen.
    // A failure known only later is told to it too, while `from` lives.
    static bool open(const QUrl& url, QWidget* from = nullptr);
    // The same, telling `failed` in place of a screen, now or later while `context` lives.
    static bool open(const QUrl& url, QObject* context, Failed failed);
    // An empty handler goes back to the desktop's own link handling.
    static void setHandler(Handler handler);
    // The program started with the link as its one argument; empty: the desktop's own.
    static void setDesktopCommand(QString program);
    // How long a handler has to fail; empty: a few seconds of the clock.
    static void setWindow(Window window);
    // Handlers started and not yet ended.
    static int running();

    // What a screen shows for a link it could not open (a display key ending in the whole
    // address, readable: no percent escapes where a letter can stand).
    static QString failureText(const QUrl& url);
    // Its lead alone, where the address stands apart (a desktop notification's body).
    static QString failureTitle();
    // What the user copies to open the link elsewhere: the address alone.
    static QString copyText(const QUrl& url);

    class FailedEvent final : public QEvent
    {
    public:
        explicit FailedEvent(QUrl url) : QEvent(type()), m_url(std::move(url)) {}
        static QEvent::Type type();
        const QUrl& url() const { return m_url; }

    private:
        QUrl m_url;
    };
};
