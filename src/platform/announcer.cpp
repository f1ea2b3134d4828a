#include "announcer.h"

#include "accessibility.h"

#include <QWidget>

#include <algorithm>

namespace {

constexpr auto liveName = "quib-announcement";
constexpr auto saidName = "quib-announcement-said";
// Elements already said, kept so a reader that asks late still gets their own text.
constexpr qsizetype keptSaid = 4;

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
    if (m_announced.size() >= keptTexts)
        m_announced.removeFirst();
    m_announced.append(text);
    if (source) {
        QWidget* window = source->window();
        // A reader asks for the name when it gets to the event, perhaps after the next
        // announcement: each one has an element of its own whose name never changes.
        if (QWidget* previous = liveElement(window)) {
            previous->hide();
            previous->setObjectName(QLatin1String(saidName));
        }
        // Oldest first (lowering reorders the children, so they carry their number).
        QList<QWidget*> byAge =
            window->findChildren<QWidget*>(QLatin1String(saidName), Qt::FindDirectChildrenOnly);
        std::sort(byAge.begin(), byAge.end(), [](const QWidget* a, const QWidget* b) {
            return a->property("seq").toULongLong() < b->property("seq").toULongLong();
        });
        for (qsizetype i = 0; i + keptSaid < byAge.size(); ++i)
            delete byAge[i];

        auto* live = new QWidget(window);
        live->setObjectName(QLatin1String(liveName));
        live->setProperty("seq", ++m_shownCount);
        live->setFocusPolicy(Qt::NoFocus);
        live->setAttribute(Qt::WA_TransparentForMouseEvents);
        live->setGeometry(0, 0, 1, 1);
        Accessibility::Description d;
        d.role = QAccessible::Notification;
        d.name = [text] { return text; };
        Accessibility::describe(live, std::move(d));
        // Showing is what a reader hears, so the same text twice is heard twice.
        live->lower();
        live->show();
    }
    Q_EMIT announcedText(text);
}
