#include "announcer.h"

#include "accessibility.h"

#include <QWidget>

namespace {

constexpr auto liveName = "quib-announcement";

} // namespace

Announcer& Announcer::shared()
{
    static Announcer instance;
    return instance;
}

QWidget* Announcer::liveElement(const QWidget* window)
{
    return window ? window->findChild<QWidget*>(QLatin1String(liveName), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void Announcer::announce(const QString& text, QWidget* source)
{
    m_announced.append(text);
    if (source) {
        QWidget* window = source->window();
        QWidget* live = liveElement(window);
        if (!live) {
            live = new QWidget(window);
            live->setObjectName(QLatin1String(liveName));
            live->setFocusPolicy(Qt::NoFocus);
            live->setAttribute(Qt::WA_TransparentForMouseEvents);
            live->setGeometry(0, 0, 1, 1);
            live->hide();
            Accessibility::Description d;
            d.role = QAccessible::Notification;
            d.name = [live] { return live->property("text").toString(); };
            Accessibility::describe(live, std::move(d));
        }
        // Showing again is what a reader hears, so the same text twice is heard twice. A
        // reader keeps the names it has read: the new one is told before the element
        // shows, or it would read the last announcement again.
        live->hide();
        live->setProperty("text", text);
        Accessibility::nameChanged(live);
        live->lower();
        live->show();
    }
    Q_EMIT announcedText(text);
}
