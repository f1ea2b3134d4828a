/*
 * Shows a focus ring as a separate widget placed over the control's surroundings. Event filters on
 * the control and on the widgets between it and the host drive it: a focus change, a reparenting
 * or a show runs the full setup in follow(), while a move or resize only repositions the ring
 * through place(). The focus state outlives a temporary hide, so the ring can return with the
 * control.
 */
#include "focushalo.h"

#include "design/controls/quibglass.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtheme.h"
#include "platform/accessibility.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>

#include <cmath>

namespace {
// A child of the control that owns its halo (which lives elsewhere in the widget tree).
class HaloKeeper final : public QObject
{
public:
    HaloKeeper(QWidget* control, FocusHalo* halo) : QObject(control), halo(halo) {}
    // The halo is a child of its host, which may have deleted it already; the guarded pointer is
    // then null and the delete does nothing.
    ~HaloKeeper() override { delete halo.data(); }
    QPointer<FocusHalo> halo;
};
} // namespace

FocusHalo* FocusHalo::attach(QWidget* control, QMarginsF outset, Shape shape)
{
    // Any earlier halo goes first, so that attaching twice does not leave two rings on one
    // control.
    detach(control);
    auto* halo = new FocusHalo(control, outset, shape);
    new HaloKeeper(control, halo);
    return halo;
}

void FocusHalo::detach(QWidget* control)
{
    for (QObject* child : control->children())
        if (auto* keeper = dynamic_cast<HaloKeeper*>(child))
            delete keeper;
}

FocusHalo* FocusHalo::of(const QWidget* control)
{
    for (QObject* child : control->children())
        if (auto* keeper = dynamic_cast<HaloKeeper*>(child))
            return keeper->halo;
    return nullptr;
}

FocusHalo::FocusHalo(QWidget* control, QMarginsF outset, Shape shape)
    : QWidget(nullptr), m_control(control), m_outset(outset), m_shape(shape)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    Accessibility::hide(this);
    control->installEventFilter(this);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, qOverload<>(&QWidget::update));
}

FocusHalo::~FocusHalo()
{
    if (m_control)
        m_control->removeEventFilter(this);
    for (const auto& w : m_watched)
        if (w)
            w->removeEventFilter(this);
}

// Focus gained by mouse, from code or by the window becoming active again gives no ring.
bool FocusHalo::fromKeyboard(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

QRectF FocusHalo::ringRect() const
{
    // With an outset of 3 on each side, a 100 by 30 control gives a ring at (-3, -3) sized 106 by
    // 36.
    return m_control ? QRectF(m_control->rect()).marginsAdded(m_outset) : QRectF();
}

QWidget* FocusHalo::host() const
{
    // The nearest scrolling viewport, else the window: where the ring may be seen.
    for (QWidget* w = m_control ? m_control->parentWidget() : nullptr; w; w = w->parentWidget()) {
        // Only the viewport itself counts, not other children of the scroll area such as its
        // scroll bars.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget()); area && area->viewport() == w)
            return w;
        if (w->isWindow())
            return w;
    }
    return nullptr;
}

// Starts afresh on each call: the old filters are removed before the chain of parents is walked
// again, since the control may have moved to another parent.
void FocusHalo::follow(bool on)
{
    for (const auto& w : std::as_const(m_watched))
        if (w)
            w->removeEventFilter(this);
    m_watched.clear();
    // Recorded before the early returns, so that a Show event can bring the ring back for a
    // control that was not visible here.
    m_focused = on;
    // A control that is not on screen (its dialog closing, its screen leaving) shows
    // no ring, even while Qt still hands it the focus.
    if (!on || !m_control || !m_control->isVisible()) {
        hide();
        return;
    }
    QWidget* top = host();
    if (!top) {
        hide();
        return;
    }
    // Changing the parent hides a widget and place() measures against the parent, so this comes
    // first and show() last.
    if (parentWidget() != top)
        setParent(top);
    // Every widget between the control and the host can move it.
    for (QWidget* w = m_control->parentWidget(); w && w != top; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.append(w);
    }
    place();
    show();
    raise();
}

void FocusHalo::place()
{
    if (!m_control || !parentWidget())
        return;
    // Rounded outwards, so a fractional outset does not cut the ring's edge.
    const QRect ring = ringRect().toAlignedRect();
    const QPoint at = m_control->mapTo(parentWidget(), ring.topLeft());
    // The host's area is moved into the halo's coordinates: a 106 by 36 ring at (-3, 10) in a 200
    // by 100 host keeps x from 3 on.
    setGeometry(QRect(at, ring.size()));
    // Clipped where the host ends, not where the control's own parents end.
    m_clip = QRect(QPoint(), parentWidget()->size()).translated(-at) & rect();
    update();
}

bool FocusHalo::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        if (watched == m_control)
            follow(fromKeyboard(static_cast<QFocusEvent*>(event)->reason()));
        break;
    case QEvent::FocusOut:
        if (watched == m_control)
            follow(false);
        break;
    case QEvent::Hide:
        // Only the widget is hidden; m_focused stays set for the Show case below.
        if (m_focused)
            hide();
        break;
    case QEvent::Show:
        if (m_focused && m_control && m_control->isVisible())
            follow(true);
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (m_focused)
            place();
        break;
    case QEvent::ParentChange:
        // A new parent can mean a new host and other widgets to watch, so repositioning alone
        // would not do.
        if (m_focused)
            follow(true);
        break;
    default:
        break;
    }
    // The filter only observes; each event still reaches its widget.
    return false;
}

void FocusHalo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setClipRect(m_clip);
    const QRectF area = QRectF(rect());
    if (m_shape == Shape::capsule) {
        quibFocusCapsule(p, area);
        return;
    }
    QuibPlainButton::paintFocusRing(p, area);
}
