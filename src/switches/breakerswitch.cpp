/*
 * Draws a breaker whose lever, colours and lamp glow follow one animated on-mix running from 0
 * (off) to 1 (on). A state change sets that value in motion, starts the spark when turning on, and
 * switches the lamp's blinking with the pending flag. The animations only request repaints;
 * paintEvent reads their current values and draws everything from back to front. Nearly all
 * positions are offsets from the frame's centre, so the parts move together.
 */
#include "breakerswitch.h"

#include "design/controls/quibfont.h"
#include "design/controls/quibtheme.h"
#include "stylepaint.h"

#include <QLinearGradient>
#include <QPainter>

using namespace StylePaint;

namespace {
QRectF centred(const QPointF& c, double w, double h)
{
    return QRectF(c.x() - w / 2, c.y() - h / 2, w, h);
}

// Save and restore keep the slot's 35-degree turn from reaching the next screw.
void screw(QPainter& p, const QPointF& c)
{
    p.fillPath(circle(c, 10), grey(0.35));
    p.save();
    p.translate(c);
    p.rotate(35);
    p.fillRect(QRectF(-3.5, -0.75, 7, 1.5), alpha(Qt::black, 0.5));
    p.restore();
}
} // namespace

// The mix starts at the given state, so a switch created on appears on without moving. The lamp
// repaints only a 60 by 60 square centred 138 below the middle, the same point paintEvent uses for
// the lamp; move both together.
BreakerSwitch::BreakerSwitch(SwitchState state, QWidget* parent)
    : SwitchView(std::move(state), QSizeF(BreakerLook().w, BreakerLook().h), BreakerLook().margin, true,
                 parent),
      m_onMix(m_state.on ? 1.0 : 0.0),
      m_lamp([this] { updateLogical(QRectF(frameRect().center() + QPointF(-30, 108), QSizeF(60, 60))); }, 0.2)
{
    m_onMix.setCallback([this] { update(); });
    m_sparkV.setCallback([this] { update(); });
    m_lamp.setActive(m_state.pending);
}

// Not clamped, so the spring can carry the lever past its stop: a mix of 0.25 gives 135 degrees,
// and an overshoot to 1.05 gives -9.
double BreakerSwitch::leverAngle() const
{
    return 180.0 * (1.0 - m_onMix.value());
}

void BreakerSwitch::stateChanged(const SwitchState& old)
{
    if (old.on != m_state.on) {
        m_onMix.animateTo(m_state.on ? 1.0 : 0.0,
                          QuibTiming::spring(m_look.springResponse, m_look.springDamping));
        if (m_state.on) {
            // From the first keyframe every time; only one bolt is ever drawn.
            ++m_spark;
            // Rises to full in 0.08 s and fades over 0.35 s, ending at 0, where paintEvent skips
            // the bolt.
            m_sparkV.play(QuibKeyframes(0.0)
                              .to(1.0, 0.08, QuibBezier::easeInOut())
                              .to(0.0, 0.35, QuibBezier::easeInOut()));
        }
    }
    // Set on each change, since pending can change while on stays the same.
    m_lamp.setActive(m_state.pending);
    if (old.on != m_state.on || old.pending != m_state.pending || old.accent != m_state.accent)
        update();
}

void BreakerSwitch::paintEvent(QPaintEvent*)
{
    const QuibPalette& pal = QuibTheme::shared().palette();
    // Clamped for colours and glow, because the spring may overshoot and alpha has to stay within
    // 0 to 1.
    const double on = std::clamp(m_onMix.value(), 0.0, 1.0);
    const QColor accent = m_state.accent;
    QPainter p(this);
    beginPaint(p);
    const QPointF c = frameRect().center();

    // Plate with a screw in each corner.
    const QRectF plate = centred(c, 170, 250);
    const QPainterPath plateShape = rounded(plate, 30);
    QLinearGradient metal(plate.topLeft(), plate.bottomLeft());
    metal.setColorAt(0, grey(0.2));
    metal.setColorAt(1, grey(0.08));
    p.fillPath(plateShape, metal);
    p.strokePath(plateShape, QPen(alpha(Qt::white, 0.1), 1));
    for (double y : {plate.top() + 19, plate.bottom() - 19})
        for (double x : {plate.left() + 19, plate.right() - 19})
            screw(p, QPointF(x, y));

    // Words.
    const QFont word = QuibFont::caption(QFont::ExtraBold);
    // The two words swap emphasis: off shows the lower one in orange and this one in the hint
    // colour, on shows this one in the brand colour.
    centredText(p, c + QPointF(0, -100), QStringLiteral("ВКЛ"), word, mix(pal.hint, pal.brand, on));
    centredText(p, c + QPointF(0, 100), QStringLiteral("ВЫКЛ"), word, mix(pal.orange, pal.hint, on));

    // Slot.
    p.fillPath(capsule(centred(c, 26, 150)), alpha(Qt::black, 0.7));

    // Lever, turned about the pivot.
    p.save();
    p.translate(c);
    p.rotate(leverAngle());
    // In the turned coordinates the arm runs from -58 to 0, so its foot stays on the pivot at any
    // angle.
    const QRectF arm = centred(QPointF(0, -29), 14, 58);
    QLinearGradient shine(arm.topLeft(), arm.topRight());
    shine.setColorAt(0, grey(0.85));
    shine.setColorAt(1, grey(0.5));
    p.fillPath(capsule(arm), shine);
    const QPainterPath handle = rounded(centred(QPointF(0, -62), 64, 30), 12);
    // Drawn before the handle so the glow lies behind it.
    glow(p, QStringLiteral("breaker-handle"), handle, 12, alpha(accent, 0.6));
    p.fillPath(handle, mix(pal.orange, pal.brand, on));
    p.strokePath(handle, QPen(alpha(Qt::white, 0.3), 1));
    p.restore();

    // Pivot.
    const QPainterPath pivot = circle(c, 22);
    p.fillPath(pivot, grey(0.4));
    p.strokePath(pivot, QPen(alpha(Qt::black, 0.4), 2));

    // Spark.
    const double v = m_sparkV.value();
    if (v > 0.0) {
        const QPointF at = c + QPointF(50, -20);
        p.save();
        p.setOpacity(std::min(1.0, v));
        p.translate(at);
        // The bolt grows as it brightens: at v = 0.5 it is 1.1 times its size, at the peak 1.6.
        p.scale(0.6 + v, 0.6 + v);
        symbol(p, QStringLiteral("bolt.fill"), 34, QPointF(), QColor(255, 214, 10));
        p.restore();
    }

    // Lamp.
    const QPointF lampAt = c + QPointF(0, 138);
    const QPainterPath lamp = circle(lampAt, 12);
    // Applies to both glows and the lamp; nothing is drawn afterwards, so it is not reset.
    p.setOpacity(lampOpacity());
    // The wide and tight glows cross-fade: at on = 0.25 they have alpha 0.25 and 0.75.
    glow(p, QStringLiteral("breaker-lamp10"), lamp, 10, alpha(accent, on));
    glow(p, QStringLiteral("breaker-lamp3"), lamp, 3, alpha(accent, 1.0 - on));
    p.fillPath(lamp, accent);
}
