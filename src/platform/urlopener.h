#pragma once
// Opens a link in the user's browser. When nothing on the desktop can open it, the
// failure goes to the screen the link was on: a FailedEvent climbs from the widget that
// asked to its ancestors until one takes it and says so where it shows its messages.
// Tests install a handler of their own: one that records, or one that fails.

#include <QEvent>
#include <QUrl>

#include <functional>

class QWidget;

class UrlOpener final
{
public:
    // What takes a link in place of the desktop's own handling: true when it took it.
    using Handler = std::function<bool(const QUrl&)>;

    // False when the link could not be opened; the failure is then told to `from`'s screen.
    static bool open(const QUrl& url, QWidget* from = nullptr);
    // An empty handler goes back to the desktop's own link handling.
    static void setHandler(Handler handler);

    // What a screen shows for a link it could not open (a display key ending in the whole
    // address, which the user can copy from there).
    static QString failureText(const QUrl& url);
    // Its lead alone, where the address stands apart (a desktop notification's body).
    static QString failureTitle();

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
