/*
 * Draws a capsule track with a sliding knob and turns clicks into requests. A click emits
 * flipRequested with the opposite of m_on and changes nothing here; the owner answers through
 * setOn, which stores the value, announces it to assistive technology and moves m_knob. Changes of
 * m_knob ask for a repaint, and paintEvent derives both the knob's position and the track's colour
 * from that one number, 0 for off and 1 for on.
 */
#include "settingsswitch.h"

#include "design/controls/focushalo.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibtheme.h"
#include "design/controls/returnkey.h"
#include "platform/accessibility.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

SettingsSwitch::SettingsSwitch(bool on, QWidget* parent)
    : QAbstractButton(parent), m_on(on), m_knob(on ? 1.0 : 0.0)
{
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::TabFocus);
    // The ring stands off the track: drawn on it, it vanished inside the "on" colour.
    FocusHalo::attach(this, FocusHalo::standOff, FocusHalo::Shape::capsule);
    m_knob.setCallback([this] { update(); });
    QuibTheme::follow(this);
    // A toggle for assistive technology, named by its owner (its accessible name).
    Accessibility::Description a11y;
    a11y.role = QAccessible::CheckBox;
    a11y.checked = [this] { return m_on; };
    Accessibility::describe(this, a11y);
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT flipRequested(!m_on); });
}

QSize SettingsSwitch::sizeHint() const
{
    return {m_look.switchWidth, m_look.switchHeight};
}

void SettingsSwitch::setOn(bool on, bool now)
{
    // Only a real change is announced, but the knob below is sent to its place even when the value
    // is the same.
    if (on != m_on) {
        m_on = on;
        QAccessible::State changed;
        changed.checked = true;
        Accessibility::stateChanged(this, changed);
    }
    if (now)
        m_knob.jumpTo(on ? 1.0 : 0.0);
    else
        m_knob.animateTo(on ? 1.0 : 0.0, QuibTiming::spring(m_look.knobResponse, m_look.knobDamping));
    // A jump to the value the knob already rests on makes no callback, so the repaint is asked for
    // here as well.
    update();
}

void SettingsSwitch::paintEvent(QPaintEvent*)
{
    const QuibPalette& pal = QuibTheme::shared().palette();
    const double k = m_knob.value();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.45);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor off = pal.ink;
    off.setAlphaF(float(m_look.offWash));
    const QColor on = pal.emerald;
    // The knob's spring overshoots; the colour stops at the "on" colour.
    const double c = std::clamp(k, 0.0, 1.0);
    // At c = 0.5 each channel, alpha included, lies halfway between the ink wash and the emerald.
    const auto mix = [c](float a, float b) { return float(a + (b - a) * c); };
    const QColor fill = QColor::fromRgbF(mix(off.redF(), on.redF()), mix(off.greenF(), on.greenF()),
                                         mix(off.blueF(), on.blueF()), mix(off.alphaF(), on.alphaF()));
    const double r = track.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(track, r, r);
    p.fillPath(shape, fill);
    const double d = track.height() - 2 * m_look.knobInset;
    // The travel is the track width less both insets and the knob's diameter, so k = 0 rests at
    // the left inset and k = 1 at the right one. k is not clamped here, so the spring's overshoot
    // shows in the position.
    const double x = track.left() + m_look.knobInset + k * (track.width() - 2 * m_look.knobInset - d);
    p.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + m_look.knobInset, d, d));
}

void SettingsSwitch::keyPressEvent(QKeyEvent* event)
{
    // Keys the helper does not take go on to the base class, where Space presses the button.
    if (!quibReturnPress(this, event))
        QAbstractButton::keyPressEvent(event);
}
