#include "inview.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QWidget>

namespace {
// Room kept around the widget, so it does not sit against the view's edge.
constexpr int margin = 12;
} // namespace

void InView::bring(QWidget* widget)
{
    if (!widget)
        return;
    // A layout settles in two steps (the page, then the area that holds it).
    for (int i = 0; i < 2; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(w);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(widget))
            continue;
        area->ensureWidgetVisible(widget, 0, margin);
        // An area inside another: the outer one brings the inner into view in turn.
        widget = area;
    }
}
