#pragma once
// Small helpers shared by the widget and model tests.

#include "design/controls/quibpalette.h"
#include "design/controls/quibtheme.h"
#include "design/motion/quibframeclock.h"

#include <QEvent>
#include <QStringList>
#include <QTest>
#include <QWidget>

// Lets queued resumptions and quick replies of the fake service run.
inline void settle()
{
    QTest::qWait(50);
}

// Counts paint events of the widgets it watches: a root and all its children, or
// whatever it is installed on as an event filter.
// Why the visible children of `column` are not laid out: two overlap, or one is squeezed
// below its minimum. Empty once they are.
inline QString layoutFault(QWidget* column)
{
    QList<QWidget*> shown;
    for (QObject* o : column->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible())
            shown.append(w);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const char* name = shown.at(i)->metaObject()->className();
        if (shown.at(i)->height() < shown.at(i)->minimumSizeHint().height())
            return QStringLiteral("%1 squeezed").arg(QLatin1String(name));
        for (qsizetype j = i + 1; j < shown.size(); ++j)
            if (shown.at(i)->geometry().intersects(shown.at(j)->geometry()))
                return QStringLiteral("%1 overlaps %2")
                    .arg(QLatin1String(name), QLatin1String(shown.at(j)->metaObject()->className()));
    }
    return {};
}

// New content is laid out on a later turn of the event loop: waits for it to settle and
// fails with the fault when it does not.
inline void checkLaidOut(QWidget* column)
{
    QTRY_COMPARE(layoutFault(column), QString());
}

class PaintCounter : public QObject
{
public:
    PaintCounter() = default;
    explicit PaintCounter(QWidget* root)
    {
        root->installEventFilter(this);
        for (QWidget* w : root->findChildren<QWidget*>())
            w->installEventFilter(this);
    }
    int count = 0;
    // Class names of the widgets that painted, in order.
    QStringList who;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++count;
            who << QString::fromUtf8(o->metaObject()->className());
        }
        return false;
    }
};

// The shared singletons in a known state for screen tests: animations jump to their end
// and the night palette is on; animations run again afterwards.
struct QuietLooks
{
    QuietLooks()
    {
        QuibFrameClock::shared().setInstant(true);
        QuibTheme::shared().setPalette(QuibPalette::night());
    }
    ~QuietLooks() { QuibFrameClock::shared().setInstant(false); }
    QuietLooks(const QuietLooks&) = delete;
    QuietLooks& operator=(const QuietLooks&) = delete;
};
