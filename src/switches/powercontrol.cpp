/*
 * Hosts one switch drawing, chosen by style, behind a single control for keyboard and assistive
 * technology. setState() is where a new state enters: it passes it to the view, the burst ring,
 * haptics and accessibility. trigger() just runs the state's action, so the picture changes when
 * the owner answers with setState(). The burst ring exists only while lite graphics are off, so
 * code that uses it tests for null first. place() lays out both children after a change of size,
 * zoom, style or lite mode.
 */
#include "powercontrol.h"

#include "breakerswitch.h"
#include "burstring.h"
#include "classicswitch.h"
#include "core/l10n.h"
#include "coveredtoggle.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtheme.h"
#include "design/motion/litegraphics.h"
#include "hoodiefigure.h"
#include "ignitionbutton.h"
#include "platform/accessibility.h"
#include "platform/haptics.h"
#include "slidetoprotect.h"
#include "vaultdial.h"

#include <QKeyEvent>
#include <QPainter>
#include <QtMath>

PowerControl::PowerControl(SwitchStyle style, SwitchState state, QWidget* parent)
    : QWidget(parent), m_style(style), m_state(std::move(state))
{
    // One toggle for assistive technology; the style's drawing inside is not read.
    Accessibility::Description a11y;
    a11y.role = QAccessible::CheckBox;
    // These are functions rather than values, so a reader gets the state as it is when it asks.
    a11y.name = [this] { return accessibleLabel(); };
    a11y.value = [this] { return accessibleValue(); };
    // Readers on the desktop bus take a value as a number: the text goes in the
    // description as well.
    a11y.description = a11y.value;
    a11y.checked = [this] { return m_state.on; };
    a11y.busy = [this] { return m_state.pending; };
    a11y.press = [this] { trigger(); };
    a11y.rect = [this] { return switchFrame(); };
    a11y.combined = true;
    Accessibility::describe(this, a11y);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    // Runs before there is a view, which place() allows for by testing m_view.
    followLite(LiteGraphics::shared().value());
    buildView();
    connect(&LiteGraphics::shared(), &LiteGraphics::changed, this, &PowerControl::followLite);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, [this] {
        if (m_ring)
            m_ring->setAccent(QuibTheme::shared().palette().brand);
    });
}

namespace {
SwitchView* makeView(SwitchStyle style, const SwitchState& state, QWidget* parent)
{
    switch (style) {
    case SwitchStyle::hoodie:
        return new HoodieFigure(state, parent);
    case SwitchStyle::breaker:
        return new BreakerSwitch(state, parent);
    case SwitchStyle::toggle:
        return new CoveredToggle(state, parent);
    case SwitchStyle::ignition:
        return new IgnitionButton(state, parent);
    case SwitchStyle::vault:
        return new VaultDial(state, parent);
    case SwitchStyle::slider:
        return new SlideToProtect(state, parent);
    case SwitchStyle::classic:
        break;
    }
    // Classic and values outside the enum end up here, so a view is returned in any case.
    return new ClassicSwitch(state, parent);
}
} // namespace

QSizeF PowerControl::frameSize() const
{
    return m_view->frameSize();
}

void PowerControl::setZoom(double zoom)
{
    if (m_zoom == zoom)
        return;
    // Kept for later too: buildView() and followLite() hand it to the children they create.
    m_zoom = zoom;
    m_view->setZoom(zoom);
    if (m_ring)
        m_ring->setZoom(zoom);
    updateGeometry();
    place();
}

void PowerControl::buildView()
{
    delete m_view;
    m_view = makeView(m_style, m_state, this);
    // The zoom has to be set before place() asks the view for its size. A child added to a parent
    // already on screen stays hidden until show() is called.
    m_view->setZoom(m_zoom);
    m_view->show();
    updateGeometry();
    place();
}

void PowerControl::followLite(bool lite)
{
    if (lite) {
        delete m_ring;
        // Cleared because the other methods take a non-null pointer as a live ring.
        m_ring = nullptr;
        return;
    }
    if (m_ring)
        return;
    m_ring = new BurstRing(this);
    m_ring->setAccent(QuibTheme::shared().palette().brand);
    m_ring->setZoom(m_zoom);
    // A ring created late has missed earlier setState() calls, so it is given the current state;
    // lower() then puts it behind the view.
    m_ring->setOn(m_state.on);
    m_ring->lower();
    m_ring->show();
    place();
}

void PowerControl::setStyle(SwitchStyle style)
{
    if (m_style == style)
        return;
    m_style = style;
    buildView();
}

void PowerControl::setState(SwitchState state)
{
    // Both comparisons must come before the move, which overwrites the old state and empties the
    // new one.
    const bool onChanged = state.on != m_state.on;
    const bool pendingChanged = state.pending != m_state.pending;
    m_state = std::move(state);
    if (onChanged)
        Haptics::shared().request(m_state.on ? Haptics::Kind::success : Haptics::Kind::impactMedium);
    if (m_ring)
        m_ring->setOn(m_state.on);
    m_view->setState(m_state);
    if (onChanged || pendingChanged) {
        Accessibility::valueChanged(this);
        QAccessible::State changed;
        // The bits tell which states changed, not what they are now: switching off also sets
        // checked to true here.
        changed.checked = onChanged;
        changed.busy = pendingChanged;
        Accessibility::stateChanged(this, changed);
    }
}

QString PowerControl::accessibleLabel() const
{
    // A copy among others (the style gallery's demos) is named by its owner.
    return accessibleName().isEmpty() ? L(QStringLiteral("Защита")) : accessibleName();
}

QString PowerControl::accessibleValue() const
{
    // Pending wins over on or off, so a reader hears the connecting text during a change.
    if (m_state.pending)
        return L(QStringLiteral("Подключение…"));
    return L(m_state.on ? QStringLiteral("Включена") : QStringLiteral("Выключена"));
}

void PowerControl::trigger()
{
    // A copy runs, so the action may hand this control a new state.
    const std::function<void()> action = m_state.action;
    if (action)
        action();
}

QRect PowerControl::switchGeometry() const
{
    return m_view ? m_view->geometry() : QRect();
}

QRect PowerControl::switchFrame() const
{
    if (!m_view)
        return {};
    // The frame is the style's nominal size without its margin for glows: 240 by 300 at a zoom of
    // 0.5 is 120 by 150. It is centred in the view and rounded outwards to whole pixels.
    QRectF r(QPointF(), m_view->frameSize() * m_zoom);
    r.moveCenter(QRectF(m_view->geometry()).center());
    return r.toAlignedRect();
}

QSize PowerControl::sizeHint() const
{
    // Room for the widest burst and for the style's own drawing with its glows.
    const QSize view = m_view ? m_view->sizeHint() : QSize();
    return QSize(std::max(qCeil(m_look.canvasWidth * m_zoom), view.width()),
                 std::max(qCeil(m_look.canvasHeight * m_zoom), view.height()));
}

void PowerControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void PowerControl::place()
{
    if (m_view) {
        // The view keeps its preferred size even if the control is smaller or larger, while the
        // ring fills the control.
        QRect r(QPoint(), m_view->sizeHint());
        r.moveCenter(rect().center());
        m_view->setGeometry(r);
    }
    if (m_ring)
        m_ring->setGeometry(rect());
}

bool PowerControl::focusRingShown() const
{
    return m_keyboardFocus && hasFocus();
}

QRect PowerControl::focusRingRect() const
{
    const int m = m_look.ringMargin;
    return switchFrame().adjusted(-m, -m, m, m);
}

void PowerControl::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // A held key fires once; its repeats go on to the base class.
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat()) {
        trigger();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PowerControl::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason r = event->reason();
    // Focus that comes back by activating the window, for example, shows no ring, since that
    // reason is not among these three.
    m_keyboardFocus = r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason;
    QWidget::focusInEvent(event);
    update(focusRingRect());
}

void PowerControl::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    QWidget::focusOutEvent(event);
    // The flag is already cleared, so this repaint of the same area erases the ring.
    update(focusRingRect());
}

void PowerControl::paintEvent(QPaintEvent*)
{
    // The switch and the burst are child widgets that paint themselves, which leaves just the
    // focus ring to draw here.
    if (!focusRingShown())
        return;
    QPainter p(this);
    QuibPlainButton::paintFocusRing(p, QRectF(focusRingRect()));
}
