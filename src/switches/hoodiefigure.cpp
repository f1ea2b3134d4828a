/*
 * Draws a hooded figure from two animated numbers: m_onMix raises the hood and m_blink shuts the
 * eyes. State changes and a chain of timed steps move these numbers, and their callbacks ask for a
 * repaint. paintEvent() then builds a key from the rounded numbers, the accent and the resolution,
 * lets flatten() redraw the halo or figure image whose key changed, and draws both images scaled
 * by the breath. The blink chain starts when the widget is shown and is cut when it is hidden.
 */
#include "hoodiefigure.h"

#include "smoothscale.h"
#include "stylepaint.h"
#include "switchsteps.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <cmath>

using namespace StylePaint;

QPainterPath hoodShape(const QRectF& r)
{
    // The outline runs clockwise from the bottom left corner. The base curve's control point lies
    // 0.12 H above the bottom, and a quadratic curve reaches half of that in the middle, so a hood
    // 170 high has its base arched by 10.2.
    const double W = r.width(), H = r.height();
    const double minX = r.left(), maxX = r.right(), minY = r.top(), maxY = r.bottom(), midX = r.center().x();
    QPainterPath path(QPointF(minX, maxY));
    path.cubicTo(QPointF(minX - 0.05 * W, minY + 0.35 * H), QPointF(midX - 0.35 * W, minY - 0.02 * H),
                 QPointF(midX, minY));
    path.cubicTo(QPointF(midX + 0.35 * W, minY - 0.02 * H), QPointF(maxX + 0.05 * W, minY + 0.35 * H),
                 QPointF(maxX, maxY));
    path.quadTo(QPointF(midX, maxY - 0.12 * H), QPointF(minX, maxY));
    path.closeSubpath();
    return path;
}

namespace {
// A rectangle with its own radius at the top corners and at the bottom corners.
QPainterPath torso(const QRectF& r, double top, double bottom)
{
    QPainterPath p;
    // Negative sweeps run clockwise in Qt, and the path starts where the first arc does. Both
    // radii must fit the rectangle: the figure's 90 and 18 take 108 of its 120 height, and the two
    // top corners 180 of its 210 width.
    p.moveTo(r.left(), r.top() + top);
    p.arcTo(QRectF(r.left(), r.top(), 2 * top, 2 * top), 180, -90);
    p.lineTo(r.right() - top, r.top());
    p.arcTo(QRectF(r.right() - 2 * top, r.top(), 2 * top, 2 * top), 90, -90);
    p.lineTo(r.right(), r.bottom() - bottom);
    p.arcTo(QRectF(r.right() - 2 * bottom, r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 0, -90);
    p.lineTo(r.left() + bottom, r.bottom());
    p.arcTo(QRectF(r.left(), r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 270, -90);
    p.closeSubpath();
    return p;
}

QRectF centred(const QPointF& c, double w, double h)
{
    return QRectF(c.x() - w / 2, c.y() - h / 2, w, h);
}
} // namespace

// The base class is built before m_look exists, so size and margin come from temporary looks.
// m_breathe can read m_look because that member is declared ahead of it. m_onMix starts at its end
// value, so a figure created on does not play the change.
HoodieFigure::HoodieFigure(SwitchState state, QWidget* parent)
    : SwitchView(std::move(state), QSizeF(HoodieLook().w, HoodieLook().h), HoodieLook().margin, true, parent),
      m_onMix(m_state.on ? 1.0 : 0.0),
      m_breathe([this] { updateBreath(); }, m_look.breathAmount, m_look.breathPeriod)
{
    m_onMix.setCallback([this] { update(); });
    m_blink.setCallback([this] { update(); });
    m_breathe.setOn(m_state.pending);
}

void HoodieFigure::stateChanged(const SwitchState& old)
{
    if (old.on != m_state.on)
        m_onMix.animateTo(m_state.on ? 1.0 : 0.0, QuibTiming::spring(0.55, 0.72));
    m_breathe.setOn(m_state.pending);
    // A new accent moves no animated value, so it has to ask for its repaint here.
    if (old.on != m_state.on || old.accent != m_state.accent)
        update();
}

void HoodieFigure::showEvent(QShowEvent* event)
{
    SwitchView::showEvent(event);
    // A step that is still waiting means the chain is alive; starting another would make two
    // chains blink over each other.
    if (m_nextBlink.isNull())
        scheduleBlink();
}

void HoodieFigure::hideEvent(QHideEvent* event)
{
    SwitchView::hideEvent(event);
    // Deleting the waiting step ends the chain and clears the QPointer, which lets the next
    // showEvent() start it again. Deleting null does nothing.
    delete m_nextBlink.data();
}

void HoodieFigure::scheduleBlink()
{
    // The random factor scales the span between the two limits: 0.4 gives 2.5 + 0.4 * 2.5 = 3.5.
    // bounded() leaves out its upper limit, hence the tiny excess over 1.
    const double wait = m_waits ? m_waits()
                                : m_look.blinkMin + QRandomGenerator::global()->bounded(1.0 + 1e-9) *
                                                        (m_look.blinkMax - m_look.blinkMin);
    // Both steps are stored in m_nextBlink, so hideEvent() can cancel whichever one is waiting.
    m_nextBlink = SwitchSteps::after(wait, this, [this] {
        m_blink.animateTo(1.0, QuibTiming::curve(m_look.blinkEase, QuibBezier::easeInOut()));
        // The hold counts from the start of the closing: with 0.08 to close and a hold of 0.12,
        // the eyes stay fully shut for 0.04.
        m_nextBlink = SwitchSteps::after(m_look.blinkHold, this, [this] {
            m_blink.animateTo(0.0, QuibTiming::curve(m_look.blinkEase, QuibBezier::easeInOut()));
            scheduleBlink();
        });
    });
}

void HoodieFigure::flatten(Flat& flat, const FlatKey& key, void (HoodieFigure::*draw)(QPainter&) const)
{
    // A new Flat has -1 as its on step, which paintEvent() cannot produce after its clamp, so the
    // first call draws.
    if (key == flat.key)
        return;
    // Kept at full resolution: images below a ratio of 1 do not draw back to their size.
    // A clear border around it: its edge is drawn without smoothing.
    const double dpr = devicePixelRatioF();
    const QSizeF l = logicalSize() + QSizeF(2 * figureBorder, 2 * figureBorder);
    if (flat.image.size() != (l * dpr).toSize())
        flat.image = QImage((l * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    // The ratio is set before the painter opens, so the draw methods work in logical units. The
    // fill is needed because an image of the right size is reused with its old pixels.
    flat.image.setDevicePixelRatio(dpr);
    flat.image.fill(Qt::transparent);
    QPainter q(&flat.image);
    q.setRenderHint(QPainter::Antialiasing);
    q.translate(figureBorder, figureBorder);
    (this->*draw)(q);
    // Painting has to end before the outline is read from the finished pixels.
    q.end();
    flat.outline = ImageOutline(flat.image);
    flat.key = key;
    ++flat.renders;
}

void HoodieFigure::updateBreath()
{
    // Before the first paint there are no bounds to work from, so the whole widget is repainted.
    if (m_halo.outline.isNull() || m_figure.outline.isNull()) {
        update();
        return;
    }
    // What is drawn, at rest and at the fullest breath about the bottom centre.
    const double b = figureBorder, dpr = m_halo.image.devicePixelRatio();
    const QRect px = m_halo.outline.bounds() | m_figure.outline.bounds();
    // From image pixels to logical units, less the border: at a ratio of 2, pixel 104 is 104 / 2 -
    // 2 = 50.
    const QRectF rest(px.left() / dpr - b, px.top() / dpr - b, px.width() / dpr, px.height() / dpr);
    const QPointF base(frameRect().center().x(), frameRect().bottom());
    const double s = 1.0 + m_look.breathAmount;
    // Corners move away from the base point by the breath: one that lies 200 above it goes to 207
    // at 1.035. Uniting both rectangles covers the edges at rest too.
    updateLogical(rest | QRectF(base + (rest.topLeft() - base) * s, base + (rest.bottomRight() - base) * s));
}

void HoodieFigure::paintEvent(QPaintEvent*)
{
    // The key keeps the spring's overshoot up to 1.2 because paintFigure() sizes parts from the
    // unclamped value. Clamped to 1, the overshooting frames would reuse an old image.
    const double on = std::clamp(m_onMix.value(), 0.0, 1.2);
    const auto step = [](double v) { return qint64(std::llround(v * 10000.0)); };
    FlatKey look{step(on), 0, m_state.accent.rgba(), devicePixelRatioF()};
    flatten(m_halo, look, &HoodieFigure::paintHalo);
    // Set after the halo was compared, so the halo's key holds a blink of 0 throughout and a blink
    // leaves its image alone.
    look.blink = step(m_blink.value());
    flatten(m_figure, look, &HoodieFigure::paintFigure);
    QPainter p(this);
    beginPaint(p);
    const QRectF f = frameRect();
    const double s = m_breathe.scale();
    const QPointF base(f.center().x(), f.bottom());
    // Scaling about the bottom centre keeps the figure standing still: at 1.035 a point 300 above
    // the base rises to 310.5.
    p.translate(base);
    p.scale(s, s);
    p.translate(-base);
    const double b = figureBorder;
    const QRectF target = QRectF(QPointF(), logicalSize()).adjusted(-b, -b, b, b);
    // The halo is a wide blur that changes by about a level a pixel: sampled without
    // smoothing it shows the same, and it costs a fraction of a smoothed scale.
    drawSoftAndSharp(p, target, m_halo.image, m_halo.outline, m_figure.image, m_figure.outline);
}

void HoodieFigure::paintHalo(QPainter& p) const
{
    const double on = std::clamp(m_onMix.value(), 0.0, 1.0);
    glow(p, QStringLiteral("hoodie-halo"), circle(frameRect().center() + QPointF(0, -10), 230), 40,
         alpha(m_state.accent, lerp(0.15, 0.35, on)));
}

void HoodieFigure::paintFigure(QPainter& p) const
{
    const double on = std::clamp(m_onMix.value(), 0.0, 1.0);
    const double spring = m_onMix.value(); // sizes may overshoot with the spring
    const double blink = std::clamp(m_blink.value(), 0.0, 1.0);
    const QColor accent = m_state.accent;
    const QPointF c = frameRect().center();

    // Body: torso, drawstrings, badge.
    const QPointF body = c + QPointF(0, 70);
    const QRectF torsoRect = centred(body, 210, 120);
    QLinearGradient cloth(torsoRect.topLeft(), torsoRect.bottomLeft());
    cloth.setColorAt(0, m_look.hoodieLight);
    cloth.setColorAt(1, m_look.hoodie);
    p.fillPath(torso(torsoRect, 90, 18), cloth);
    // The strings lengthen with the spring: at 1.1 they are 30 + 14 * 1.1 = 45.4 long.
    const double string = std::max(0.0, lerp(30, 44, spring));
    for (double dx : {-15.0, 15.0})
        p.fillPath(capsule(centred(body + QPointF(dx, -8), 4, string)), alpha(Qt::white, 0.8));
    symbol(p, QStringLiteral("shield.lefthalf.filled"), 22, body + QPointF(0, 30), accent);

    // Lowered hood.
    if (on < 1.0) {
        p.setOpacity(1.0 - on);
        p.fillPath(hoodShape(centred(c + QPointF(0, 16), 150, 60)), m_look.hoodie);
        p.setOpacity(1.0);
    }

    // Face: the head, and the features while the hood is down.
    const QPointF face = c + QPointF(0, -34);
    // Painted over the lowered hood and at full opacity in both states; the raised hood later
    // covers it.
    p.fillPath(circle(face, 104), m_look.skin);
    if (on < 1.0) {
        p.setOpacity(1.0 - on);
        const double eyeH = lerp(11, 2, blink);
        const double columnH = eyeH + 14 + 34;
        // The eyes' centre stays 16 above the face's centre however far they shut: open, top is
        // -21.5 and half an eye 5.5; shut, -17 and 1. The smile does move, from 1.5 to 6 above the
        // centre.
        const double top = face.y() + 8 - columnH / 2;
        for (double dx : {-17.5, 17.5})
            p.fillPath(capsule(centred(QPointF(face.x() + dx, top + eyeH / 2), 9, eyeH)), grey(0.15));
        // drawArc() takes sixteenths of a degree and counts clockwise as negative. The arc below
        // starts at -36 degrees and spans -108, so its middle is at -90, the bottom of the circle.
        const QRectF smile = centred(QPointF(face.x(), top + eyeH + 14 + 17 - 22), 34, 34);
        QPen pen(grey(0.2), 3, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // From 0.1 to 0.4 of the outline, clockwise from the rightmost point.
        p.drawArc(smile, int(-0.1 * 360 * 16), int(-0.3 * 360 * 16));
        p.setPen(Qt::NoPen);
        p.setOpacity(1.0);
    }

    // Raised hood, growing up from its base while it fades in.
    if (on > 0.0) {
        const QPointF hood = c + QPointF(0, -40);
        // 85 is half the hood's height of 170, so the stretch is anchored at its bottom edge.
        const double base = hood.y() + 85;
        p.save();
        p.setOpacity(on);
        p.translate(0, base);
        // At a spring of 1.1 the hood is 1.075 times its height. Below -1/3 the factor would turn
        // negative and flip the hood, which the floor of 0 prevents.
        p.scale(1.0, std::max(0.0, lerp(0.25, 1.0, spring)));
        p.translate(0, -base);
        const QRectF hoodRect = centred(hood, 150, 170);
        QLinearGradient g(hoodRect.topLeft(), hoodRect.bottomLeft());
        g.setColorAt(0, m_look.hoodieLight);
        g.setColorAt(1, m_look.hoodie);
        p.fillPath(hoodShape(hoodRect), g);
        QPainterPath opening;
        opening.addEllipse(centred(hood + QPointF(0, 16), 88, 104));
        p.fillPath(opening, alpha(Qt::black, 0.92));
        const double eyeH = lerp(7, 2, blink);
        for (double dx : {-19.0, 19.0}) {
            const QPointF eye = hood + QPointF(dx, 10);
            // The glow of the open eye, squeezed with it, so a blink blurs nothing again.
            p.save();
            p.translate(eye);
            p.scale(1.0, eyeH / 7.0);
            // The same 16 by 7 shape about the origin for both eyes and at any blink; position and
            // squeeze come from the transform alone.
            const QPainterPath open = capsule(centred(QPointF(), 16, 7));
            glow(p, QStringLiteral("hoodie-eye8"), open, 8, accent);
            glow(p, QStringLiteral("hoodie-eye3"), open, 3, accent);
            p.restore();
            // Drawn after the restore at its real height, so the rounded ends are not flattened by
            // the squeeze.
            p.fillPath(capsule(centred(eye, 16, eyeH)), accent);
        }
        p.restore();
    }
}
