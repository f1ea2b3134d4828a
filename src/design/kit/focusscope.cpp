#include "focusscope.h"

#include "design/kit/focushold.h"
#include "design/kit/inputmodality.h"
#include "design/kit/widgetmark.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {

// A child of a scope that names its first control.
class FirstMark final : public QObject
{
public:
    FirstMark(QWidget* scope, QWidget* first) : QObject(scope), first(first) {}
    QPointer<QWidget> first;
};

} // namespace

namespace FocusScope {

bool tabbable(const QWidget* w)
{
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
           !w->focusProxy();
}

QList<QWidget*> chain(const QWidget* scope)
{
    QList<QWidget*> list;
    if (!scope)
        return list;
    QWidget* start = scope->window();
    QWidget* w = start;
    do {
        if (scope->isAncestorOf(w) && tabbable(w) && !list.contains(w))
            list << w;
        w = w->nextInFocusChain();
    } while (w && w != start);
    return list;
}

bool cycle(QWidget* scope, bool next)
{
    return moveIn(chain(scope), next);
}

bool moveIn(const QList<QWidget*>& list, bool next)
{
    // Qt moves the focus on from a control it has just disabled or hidden through here: a
    // held one hands it to its hold instead of to the next control.
    if (FocusHold::interceptMoveOn())
        return true;
    if (list.isEmpty())
        return false;
    const qsizetype n = list.size();
    const qsizetype at = list.indexOf(QApplication::focusWidget());
    const qsizetype to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    list[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void orderAs(const QList<QWidget*>& parts)
{
    QList<QWidget*> order;
    for (QWidget* part : parts) {
        if (!part)
            continue;
        // A part's controls need not stand together in the window's chain.
        QWidget* start = part->window();
        QWidget* w = start;
        do {
            if ((w == part || part->isAncestorOf(w)) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
                !w->focusProxy() && !order.contains(w))
                order << w;
            w = w->nextInFocusChain();
        } while (w && w != start);
    }
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void setFirst(QWidget* scope, QWidget* first)
{
    delete WidgetMark::find<FirstMark>(scope);
    new FirstMark(scope, first);
}

QWidget* land(QWidget* scope)
{
    if (!scope)
        return nullptr;
    // A control named by the scope, or by a screen inside it that shows.
    QWidget* target = nullptr;
    QList<QWidget*> owners{scope};
    owners += scope->findChildren<QWidget*>();
    for (QWidget* w : std::as_const(owners))
        if (auto* mark = WidgetMark::find<FirstMark>(w);
            mark && mark->first && w->isVisible() && tabbable(mark->first)) {
            target = mark->first;
            break;
        }
    if (!target) {
        const QList<QWidget*> list = chain(scope);
        target = list.isEmpty() ? nullptr : list.first();
    }
    if (target)
        target->setFocus(InputModality::focusReason());
    return target;
}

QWidget* restore(QWidget* widget, QWidget* scope)
{
    if (widget && scope && scope->isAncestorOf(widget) && tabbable(widget)) {
        widget->setFocus(InputModality::focusReason());
        return widget;
    }
    return land(scope);
}

} // namespace FocusScope
