#include "inputmodality.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>

namespace {

// Remembers the kind of the user's last input and rewrites the focus Qt gives after a click.
//
// Qt moves the focus on by itself when the focused widget is disabled
// (QWidgetPrivate::setEnabled_helper calls focusNextChild()) or hidden
// (QWidgetPrivate::hide_helper calls focusNextPrevChild(true)), and
// QWidget::focusNextPrevChild gives the widget it lands on Qt::TabFocusReason (Backtab
// going back), as if Tab had been pressed. A button disabled by its own click (it works)
// is the common case, so that move follows a click as often as a key, and our controls
// show the keyboard's ring for a Tab reason. After pointer input, such a FocusIn is
// swallowed and sent again with Qt::OtherFocusReason: the control has the focus all the
// same, without the ring.
class InputWatch final : public QObject
{
public:
    enum class Last { none, key, pointer };
    Last last = Last::none;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            last = Last::key;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            last = Last::pointer;
            break;
        case QEvent::FocusIn:
            if (const Qt::FocusReason r = static_cast<QFocusEvent*>(event)->reason();
                last == Last::pointer && (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason)) {
                QFocusEvent quiet(QEvent::FocusIn, Qt::OtherFocusReason);
                QCoreApplication::sendEvent(watched, &quiet);
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }
};

InputWatch* g_watch = nullptr;

} // namespace

namespace InputModality {

void follow()
{
    if (g_watch || !qApp)
        return;
    g_watch = new InputWatch;
    g_watch->setParent(qApp);
    qApp->installEventFilter(g_watch);
}

Qt::FocusReason focusReason()
{
    return g_watch && g_watch->last == InputWatch::Last::key ? Qt::TabFocusReason : Qt::OtherFocusReason;
}

} // namespace InputModality
