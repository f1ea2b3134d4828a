#pragma once
// Small helpers shared by the widget and model tests.

#include "design/controls/quibpalette.h"
#include "design/controls/quibtheme.h"
#include "design/motion/quibframeclock.h"

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <algorithm>

// The name a screen reader hears for a widget.
inline QString readName(QWidget* w)
{
    QAccessibleInterface* iface = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
    return iface ? iface->text(QAccessible::Name) : QString();
}

// Runs the work already posted to the event loop: layouts, queued calls and the
// resumptions they start, and the deletions asked for.
inline void runPostedWork()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What could still wake `root` to paint by itself: the frame clock running, or a timer
// armed on it or on anything below it. Empty when nothing can: then only the work already
// posted and outside changes make it paint, which runPostedWork() shows without waiting.
inline QString wakeSource(QObject* root)
{
    if (QuibFrameClock::shared().running())
        return QStringLiteral("the frame clock runs");
    QList<QObject*> objects{root};
    objects += root->findChildren<QObject*>();
    for (QObject* o : std::as_const(objects))
        if (!QAbstractEventDispatcher::instance()->registeredTimers(o).isEmpty())
            return QStringLiteral("a timer on %1 %2")
                .arg(QLatin1String(o->metaObject()->className()), o->objectName());
    return {};
}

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

// Counts paint events of the widgets it watches: a root and all its children, or
// whatever it is installed on as an event filter.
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

// How many pixels differ by more than `tolerance` in some colour channel; every pixel
// when the sizes differ.
inline int pixelsApart(const QImage& a, const QImage& b, int tolerance)
{
    if (a.size() != b.size())
        return std::max(a.width() * a.height(), b.width() * b.height());
    const QImage ca = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage cb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int apart = 0;
    for (int y = 0; y < ca.height(); ++y) {
        const QRgb* pa = reinterpret_cast<const QRgb*>(ca.constScanLine(y));
        const QRgb* pb = reinterpret_cast<const QRgb*>(cb.constScanLine(y));
        for (int x = 0; x < ca.width(); ++x)
            apart += std::max({std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                               std::abs(qBlue(pa[x]) - qBlue(pb[x]))}) > tolerance;
    }
    return apart;
}
