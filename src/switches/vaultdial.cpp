/*
 * Draws a combination dial in three layers: a fixed housing, a face that turns, and a fixed marker
 * and knob on top. Switching on or off plays relative turns on one spring, while pending drives a
 * separate continuous spin; painting adds the two angles. The face is rendered once per device
 * pixel ratio and then only rotated, so turning needs no new ticks or digits.
 */
#include "vaultdial.h"

#include "stylepaint.h"
#include "switchsteps.h"

#include <QConicalGradient>
#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainter>
#include <QtMath>

using namespace StylePaint;

QPainterPath triangleShape(const QRectF& r)
{
    QPainterPath path(QPointF(r.center().x(), r.bottom()));
    path.lineTo(r.topLeft());
    path.lineTo(r.topRight());
    path.closeSubpath();
    return path;
}

// The spin repaints only a 212-unit square: the 210-unit face with one unit to spare on each side.
VaultDial::VaultDial(SwitchState state, QWidget* parent)
    : SwitchView(std::move(state), QSizeF(VaultLook().w, VaultLook().h), VaultLook().margin, true, parent),
      m_spin([this] { updateLogical(QRectF(frameRect().center() - QPointF(106, 106), QSizeF(212, 212))); },
             m_look.spinPeriod)
{
    m_turn.setCallback([this] { update(); });
    // The first state doesn't go through stateChanged(), so a dial created while pending starts
    // spinning here.
    m_spin.setOn(m_state.pending);
}

void VaultDial::turnBy(double degrees, double response, double damping)
{
    if (degrees == 0.0)
        return;
    // Counts from the target, not from where the dial is now, so an interrupted turn loses none of
    // its degrees: 270 followed early by -160 still heads for 110.
    m_turn.animateTo(m_turn.target() + degrees, QuibTiming::spring(response, damping));
}

void VaultDial::stateChanged(const SwitchState& old)
{
    m_spin.setOn(m_state.pending);
    if (old.on != m_state.on) {
        const bool on = m_state.on;
        // On adds 270 - 160 + 70 = 180 degrees in all; off makes one turn of -90, its later steps
        // being 0. The captured value keeps a running sequence whole if the state flips meanwhile.
        turnBy(on ? 270.0 : -90.0, 0.5, 0.8);
        // The rest of the combination; sequences of quick changes overlap and add up.
        SwitchSteps::after(0.45, this, [this, on] {
            turnBy(on ? -160.0 : 0.0, 0.45, 0.8);
            SwitchSteps::after(0.4, this, [this, on] { turnBy(on ? 70.0 : 0.0, 0.4, 0.6); });
        });
    }
    if (old.on != m_state.on || old.pending != m_state.pending || old.accent != m_state.accent)
        update();
}

bool VaultDial::hitLogical(const QPointF& pos) const
{
    return frameRect().contains(pos);
}

const QImage& VaultDial::face(double dpr)
{
    if (!m_face.isNull() && m_face.devicePixelRatio() == dpr)
        return m_face;
    // The border leaves a clear ring, which drawImageInBands() needs because it draws the image's
    // edge without smoothing.
    const double d = 210, side = d + 2 * faceBorder;
    m_face = QImage(QSize(qCeil(side * dpr), qCeil(side * dpr)), QImage::Format_ARGB32_Premultiplied);
    m_face.setDevicePixelRatio(dpr);
    m_face.fill(Qt::transparent);
    ++m_faceRenders;
    QPainter p(&m_face);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QPointF c(side / 2, side / 2);
    QConicalGradient metal(c, 0);
    const double levels[] = {0.55, 0.3, 0.6, 0.3, 0.55};
    for (int i = 0; i < 5; ++i)
        metal.setColorAt(1.0 - i / 4.0, grey(levels[i]));
    p.fillPath(circle(c, d), metal);
    for (int i = 0; i < 60; ++i) {
        // Every fifth tick falls on a multiple of 30 degrees, so the long ones line up with the
        // twelve numbers below. They span radii 88 to 102, within the face's 105.
        const bool major = i % 5 == 0;
        const double w = major ? 2.5 : 1.2, h = major ? 14 : 8;
        p.save();
        p.translate(c);
        p.rotate(i * 6.0);
        p.fillRect(QRectF(-w / 2, -95 - h / 2, w, h), alpha(Qt::black, major ? 0.8 : 0.45));
        p.restore();
    }
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPixelSize(11);
    digits.setBold(true);
    for (int i = 0; i < 12; ++i) {
        p.save();
        p.translate(c);
        p.rotate(i * 30.0);
        centredText(p, QPointF(0, -74), QString::number(i * 5), digits, alpha(Qt::black, 0.7));
        p.restore();
    }
    return m_face;
}

void VaultDial::paintBack(QPainter& p, const Back& back)
{
    const QPointF c = back.centre;
    const QPainterPath housing = circle(c, 250);
    glow(p, QStringLiteral("vault-housing"), housing, 18, alpha(Qt::black, 0.6), 10);
    QLinearGradient metal(c + QPointF(-125, -125), c + QPointF(125, 125));
    metal.setColorAt(0, grey(0.28));
    metal.setColorAt(1, grey(0.1));
    p.fillPath(housing, metal);
}

// Draws from its argument alone. The marker's tip ends 126 units above the centre, one beyond the
// housing's radius of 125.
void VaultDial::paintFront(QPainter& p, const Front& front)
{
    const QColor accent = front.accent;
    const QPointF c = front.centre;
    // Marker, just outside the rim.
    p.fillPath(triangleShape(QRectF(c.x() - 8, c.y() - 132 - 6, 16, 12)), accent);
    // Lock knob.
    const QPainterPath knob = circle(c, 96);
    // The key can stay fixed: shape and blur don't change with the state, so a new colour only
    // adds a tint.
    glow(p, QStringLiteral("vault-knob"), knob, 14, alpha(accent, front.on ? 0.6 : 0.2));
    p.fillPath(knob, grey(0.12));
    symbol(p, front.on ? QStringLiteral("lock.fill") : QStringLiteral("lock.open.fill"), 36, c, accent);
    p.strokePath(knob, QPen(alpha(accent, 0.6), 2));
}

void VaultDial::paintEvent(QPaintEvent*)
{
    // Cached at full resolution: images below a ratio of 1 do not draw back to their size.
    const double dpr = devicePixelRatioF();
    QPainter p(this);
    beginPaint(p);
    const QPointF c = frameRect().center();
    m_back.paint(p, this, {c}, &VaultDial::paintBack);
    // The dial, turned by the combination and the spin.
    const double side = 210 + 2 * faceBorder;
    // Drawn between the two layers, so the lock symbol stays upright while the face turns.
    drawTurned(p, face(dpr), QRectF(c - QPointF(side / 2, side / 2), QSizeF(side, side)),
               turn() + spinAngle());
    m_front.paint(p, this, {c, m_state.accent, m_state.on}, &VaultDial::paintFront);
}
