/*
 * Draws the sliding-knob switch from a set of animated values and keeps them in step with the
 * switch state. stateChanged sends the values to their new targets, their callbacks ask for a
 * repaint, and paintEvent reads them to draw track, words and knob in that order. While pending,
 * the shimmer and the arc's ticker drive updateMoving, which repaints one small rectangle if
 * nothing else is moving. refreshTickers decides whether those two run, so it has to be called
 * whenever the pending flag, the pending fade or the lite setting changes.
 */
#include "classicswitch.h"

#include "classiclayers.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibtheme.h"
#include "design/motion/litegraphics.h"
#include "platform/desktopprobes.h"
#include "platform/glassbackdrop.h"
#include "platform/imageblur.h"
#include "softshadow.h"

#include <QLinearGradient>
#include <QPainter>
#include <cmath>

namespace {
QuibTiming onSpring()
{
    return QuibTiming::spring(0.5, 0.66);
}
QuibTiming pendingSpring()
{
    return QuibTiming::spring(0.5, 0.7);
}

// The knob flattens and widens, overshoots the other way and settles (0.62 s).
QuibKeyframes squashTrack(double first, double second)
{
    const QuibBezier springish = QuibBezier::decelerate();
    return QuibKeyframes(1.0)
        .to(first, 0.14, QuibBezier::easeInOut())
        .to(second, 0.18, springish)
        .to(1.0, 0.3, springish);
}

QFont wordFont(const ClassicLook& look)
{
    QFont f = QuibFont::rounded(look.wordPixels, QFont::Black);
    f.setLetterSpacing(QFont::AbsoluteSpacing, look.wordSpacing);
    return f;
}
} // namespace

// The base class arguments use temporary ClassicLook objects because m_look does not exist yet at
// that point. Each animated value starts at the target for the initial state, so a new switch
// appears settled instead of animating in.
ClassicSwitch::ClassicSwitch(SwitchState state, QWidget* parent)
    : SwitchView(std::move(state), QSizeF(ClassicLook().w, ClassicLook().h), ClassicLook().glowMargin, true,
                 parent),
      m_onMix(m_state.on ? 1.0 : 0.0), m_pend(m_state.pending ? 1.0 : 0.0),
      m_knobX(m_look.knobX(m_state.on, m_state.pending)), m_shimmer([this] { updateMoving(); }),
      m_arcTicker([this] { updateMoving(); })
{
    const auto repaint = [this] { update(); };
    for (QuibAnimatedValue* v : {&m_onMix, &m_pend, &m_knobX, &m_squashX, &m_squashY, &m_symbolBounce})
        v->setCallback(repaint);
    // Pending turns the arc's ticker on; when the arc has faded out it stops again.
    m_pend.setCallback([this] {
        // Runs on every step of the pending fade, because stateChanged is long over when the fade
        // reaches zero and the arc's ticker may stop.
        refreshTickers();
        update();
    });
    connect(&LiteGraphics::shared(), &LiteGraphics::changed, this, [this] {
        refreshTickers();
        update();
    });
    refreshTickers();
}

// Runs with m_state already holding the new state, and compares it with the old one so that only
// the values concerned are animated.
void ClassicSwitch::stateChanged(const SwitchState& old)
{
    const bool onChanged = old.on != m_state.on;
    const bool pendingChanged = old.pending != m_state.pending;
    const bool accentChanged = old.accent != m_state.accent;
    if (pendingChanged) {
        m_pend.animateTo(m_state.pending ? 1.0 : 0.0, pendingSpring());
        // Restarting the clock here makes the arc begin at angle 0 each time pending starts. It is
        // left alone when pending ends, so the arc keeps turning smoothly while it fades out.
        if (m_state.pending)
            m_arcStart = FrameTicker::now();
    }
    if (onChanged) {
        m_onMix.animateTo(m_state.on ? 1.0 : 0.0, onSpring());
        if (!DesktopProbes::shared().reduceMotion())
            bounce();
    }
    // The knob's target depends on both flags, so either change moves it. When both change at once
    // the pending spring is used, which keeps the knob in step with the pending fade.
    if (onChanged || pendingChanged)
        m_knobX.animateTo(m_look.knobX(m_state.on, m_state.pending),
                          pendingChanged ? pendingSpring() : onSpring());
    refreshTickers();
    if (onChanged || pendingChanged || accentChanged)
        update();
}

bool ClassicSwitch::lite() const
{
    return LiteGraphics::shared().value();
}

// The shimmer stops as soon as pending ends or lite graphics are on. The arc's ticker also runs in
// lite mode and goes on after pending ends until the fade has reached zero.
void ClassicSwitch::refreshTickers()
{
    m_shimmer.setActive(m_state.pending && !lite());
    m_arcTicker.setRunning(m_state.pending || m_pend.value() > 0.0);
}

void ClassicSwitch::bounce()
{
    // Counts bounces, so a change of the on flag under reduce motion is not included.
    ++m_flip;
    // The two axes move in opposition: the knob is 1.32 wide while 0.84 high, then 0.94 wide while
    // 1.04 high, before both return to 1.
    m_squashX.play(squashTrack(1.32, 0.94));
    m_squashY.play(squashTrack(0.84, 1.04));
    m_symbolBounce.play(
        QuibKeyframes(1.0).to(1.18, 0.12, QuibBezier::easeOut()).to(1.0, 0.3, QuibBezier::decelerate()));
}

QRectF ClassicSwitch::trackRect() const
{
    return frameRect();
}

double ClassicSwitch::knobLeft() const
{
    return m_knobX.value();
}

double ClassicSwitch::wordBlur() const
{
    return lite() ? 0.0 : m_look.wordBlur * m_pend.value();
}

// Turns forward for one period and back for the next. With a period of 1.1 s, 1.5 s after the
// start gives 2.2 − 1.5 = 0.7 s, or about 229 degrees on the way back.
double ClassicSwitch::arcAngle() const
{
    const double period = m_look.arcSeconds;
    // The lower bound of zero keeps fmod from returning a negative time, and so a negative angle.
    const double t = std::fmod(std::max(0.0, FrameTicker::now() - m_arcStart), 2 * period);
    return (t < period ? t : 2 * period - t) / period * 360.0;
}

QRectF ClassicSwitch::bandRect() const
{
    if (!m_shimmer.active())
        return {};
    const QRectF t = trackRect();
    // The band's offset and width are fractions of the track's width. The result is cut to the
    // track, so it is empty while the band is wholly outside.
    const double x = t.left() + Shimmer::bandOffset(FrameTicker::now()) * t.width();
    return QRectF(x, t.top(), ShimmerLook().bandWidth * t.width(), t.height()).intersected(t);
}

QRectF ClassicSwitch::arcRect() const
{
    const QRectF t = trackRect();
    const double k = m_look.knob();
    const QPointF c(t.left() + m_knobX.value() + k / 2, t.center().y());
    // Adds a whole line width to the radius although the stroke reaches only half of one beyond
    // it, which leaves room for soft edges: 61 + 3 = 64 against a stroke ending at 62.5.
    const double r = m_look.arcDiameter() / 2 + m_look.arcWidth;
    return {c - QPointF(r, r), c + QPointF(r, r)};
}

// Called on each tick of the shimmer and of the arc. The repainted area includes the previous
// frame's band as well as the new one, or the old band would be left behind on the track.
void ClassicSwitch::updateMoving()
{
    // Anything else in motion, or the press look, repaints the whole drawing.
    const bool still = !m_pend.animating() && !m_onMix.animating() && !m_knobX.animating() &&
                       !m_squashX.animating() && !m_squashY.animating() && !m_symbolBounce.animating() &&
                       pressScale() == 1.0;
    const QRectF band = bandRect();
    if (!still) {
        // Remembered even when everything is repainted, so that the first partial frame afterwards
        // clears the band from where it was last drawn.
        m_lastBand = band;
        update();
        return;
    }
    // One rectangle around both: a paint clipped to a single rectangle copies the kept
    // layers and the backdrop straight, where a region of several would go line by line.
    QRectF moving = band.united(m_lastBand);
    if (m_arcTicker.running())
        moving = moving.united(arcRect());
    m_lastBand = band;
    if (!moving.isEmpty())
        updateLogical(moving);
}

// Tests the capsule rather than its bounding box, so clicks in the cut-off corners miss.
bool ClassicSwitch::hitLogical(const QPointF& pos) const
{
    QPainterPath capsule;
    const QRectF t = trackRect();
    capsule.addRoundedRect(t, t.height() / 2, t.height() / 2);
    return capsule.contains(pos);
}

void ClassicSwitch::paintEvent(QPaintEvent*)
{
    const QuibPalette& pal = QuibTheme::shared().palette();
    // The springs can overshoot, but opacities and colour mixes need 0 to 1. The knob's position
    // is read unclamped elsewhere, so its overshoot stays visible.
    const double onMix = std::clamp(m_onMix.value(), 0.0, 1.0);
    const double pend = std::clamp(m_pend.value(), 0.0, 1.0);
    QPainter p(this);
    beginPaint(p);
    paintTrack(p, pal, onMix, pend);
    paintWords(p, pal, onMix, pend);
    paintKnob(p, pal, pend);
}

void ClassicSwitch::paintTrack(QPainter& p, const QuibPalette& pal, double onMix, double pend)
{
    using namespace ClassicColors;
    const QRectF t = trackRect();
    QPainterPath capsule;
    capsule.addRoundedRect(t, t.height() / 2, t.height() / 2);

    // Glow: both ends of the on change weighted by its progress, exact at rest.
    const ClassicGlow offGlow = glow(pal, false, m_state.accent, lite());
    const ClassicGlow onGlow = glow(pal, true, m_state.accent, lite());
    // Only the opacity of each glow changes, while its radius and offset stay fixed. A quarter of
    // the way to on, the off glow has 0.75 of its opacity and the on glow 0.25.
    const QColor offColor = alpha(offGlow.color, 1 - onMix), onColor = alpha(onGlow.color, onMix);
    const ClassicTrack off = track(pal, false);
    const ClassicTrack on = track(pal, true);
    // The name holds the finished colours instead of the palette and accent, so a change that
    // leaves these colours alone, such as a new accent in the light palette, keeps the layer.
    const ClassicLayers::Below below{t,
                                     {offColor, offGlow.radius, offGlow.down},
                                     {onColor, onGlow.radius, onGlow.down},
                                     mix(off.from, on.from, onMix),
                                     mix(off.to, on.to, onMix)};
    m_below.paint(p, this, below,
                  [](QPainter& q, const ClassicLayers::Below& b) { ClassicLayers::paint(q, b); });

    // The fade is tested too, because the shimmer is inactive as soon as pending ends but must
    // still be drawn while it fades out.
    if (m_shimmer.active() || pend > 0.0) {
        p.save();
        p.setClipPath(capsule);
        p.setOpacity(lite() ? 0.0 : pend);
        m_shimmer.paint(p, t);
        p.restore();
    }

    const ClassicEdge e0 = edge(pal, false, m_state.accent);
    const ClassicEdge e1 = edge(pal, true, m_state.accent);
    const ClassicEdge outline{mix(e0.color, e1.color, onMix), e0.width + (e1.width - e0.width) * onMix};
    m_edge.paint(p, this, {t, outline},
                 [](QPainter& q, const ClassicLayers::Edge& e) { ClassicLayers::paint(q, e); });
}

void ClassicSwitch::paintWords(QPainter& p, const QuibPalette& pal, double onMix, double pend) const
{
    using namespace ClassicColors;
    // Each word fades with both the on change and pending. Fully on with pending at 0.4 gives 0.6
    // for the on word and 0 for the off word; at full pending both are 0 and the blur below is
    // skipped.
    const double onOpacity = onMix * (1 - pend);
    const double offOpacity = (1 - onMix) * (1 - pend);
    if (onOpacity <= 0.001 && offOpacity <= 0.001)
        return;
    const QRectF t = trackRect();
    const QFont font = wordFont(m_look);
    const QColor color = mix(word(pal, false), word(pal, true), onMix);
    // Shared by the direct and the blurred path. origin is the logical point that lands at the
    // painter's zero: none for the widget, the padded area's corner for the image.
    const auto draw = [&](QPainter& q, QPointF origin) {
        q.setFont(font);
        q.setPen(alpha(color, onOpacity));
        const QRectF area = t.translated(-origin).adjusted(m_look.wordPadding, 0, -m_look.wordPadding, 0);
        q.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ВКЛ"));
        q.setPen(alpha(color, offOpacity));
        q.drawText(area, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("ВЫКЛ"));
    };
    const double blur = wordBlur();
    if (blur < 0.05) {
        draw(p, QPointF());
        return;
    }
    // Blurred words go through an image; this happens only while the pending look moves in or out
    // or while pending with words still fading, never at rest with the words shown.
    const double pad = std::ceil(blur * 3);
    const QRectF area = t.adjusted(-pad, -pad, pad, pad);
    const qreal dpr = devicePixelRatioF();
    QImage img((area.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the image is read for blurring.
        QPainter q(&img);
        q.setRenderHint(QPainter::Antialiasing);
        draw(q, area.topLeft());
    }
    // The image is in device pixels, so the radius is scaled to match; at a ratio of 2, a blur of
    // 4 becomes 8.
    const QImage soft = ImageBlur::blurred(img, blur * dpr, 1);
    p.drawImage(area, soft);
}

void ClassicSwitch::paintKnob(QPainter& p, const QuibPalette& pal, double pend)
{
    const QRectF t = trackRect();
    const double k = m_look.knob();
    const QRectF disc(t.left() + m_knobX.value(), t.center().y() - k / 2, k, k);
    const QPointF c = disc.center();
    p.save();
    // Moving the centre to the origin and back makes the squash leave the knob's centre in place.
    // The arc is drawn inside the same transform and is squashed with it.
    p.translate(c);
    p.scale(m_squashX.value(), m_squashY.value());
    p.translate(-c);
    if (pend > 0.0) {
        const double d = m_look.arcDiameter();
        p.save();
        p.setOpacity(pend);
        p.translate(c);
        p.rotate(arcAngle());
        QPen pen(m_state.accent, m_look.arcWidth, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        // Trimmed from the outline's start (3 o'clock) clockwise; Qt counts counter-clockwise.
        p.drawArc(QRectF(-d / 2, -d / 2, d, d), 0, int(-m_look.arcSweep * 360 * 16));
        p.restore();
    }
    // The disc's glass shows the backdrop under it.
    const GlassBackdrop::Slice under = GlassBackdrop::under(this);
    // The disc's position and the symbol's size are part of the name, so a sliding or bouncing
    // knob gives a new name from frame to frame. The squash is not, as it is applied by the
    // painter.
    const ClassicLayers::Knob knob{disc,           m_look.symbolSize * m_symbolBounce.value(),
                                   m_state.accent, pal,
                                   m_look,         under.pixmap.cacheKey(),
                                   under.source};
    m_knob.paint(p, this, knob,
                 [this](QPainter& q, const ClassicLayers::Knob& k) { ClassicLayers::paint(q, this, k); });
    p.restore();
}
