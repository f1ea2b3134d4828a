/*
 * Draws a slide switch and turns mouse input into fire(), which is called but never changes the
 * state here. The knob's place is the sum of two animated values: m_onMix, which follows the
 * state's on flag, and m_drag, which follows the pointer. A press records where it began, moves
 * decide whether it is a drag, and the release either fires or not and lets the drag spring back.
 * Painting reads those values afresh each time, with the label's sweep running separately.
 */
#include "slidetoprotect.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibtheme.h"
#include "design/motion/litegraphics.h"
#include "stylepaint.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

using namespace StylePaint;

// m_onMix starts at its end value, so a new view doesn't animate into place. It reads m_state
// because the argument has already been moved into the base class.
SlideToProtect::SlideToProtect(SwitchState state, QWidget* parent)
    : SwitchView(std::move(state), QSizeF(SlideLook().w, SlideLook().h), SlideLook().margin, false, parent),
      m_onMix(m_state.on ? 1.0 : 0.0)
{
    for (QuibAnimatedValue* v : {&m_onMix, &m_drag})
        v->setCallback([this] { update(); });
    // The sweep moves only the label's ink: the track is enough while nothing else moves.
    m_sweep.setCallback([this] {
        if (m_onMix.animating() || m_drag.animating())
            update();
        else
            updateLogical(frameRect());
    });
}

void SlideToProtect::stateChanged(const SwitchState& old)
{
    if (old.on != m_state.on)
        m_onMix.animateTo(m_state.on ? 1.0 : 0.0, QuibTiming::spring(0.45, 0.8));
    if (old.on != m_state.on || old.pending != m_state.pending || old.accent != m_state.accent)
        update();
}

void SlideToProtect::showEvent(QShowEvent* event)
{
    SwitchView::showEvent(event);
    // With reduced graphics the flag stays false, so a later show can still start the sweep once
    // the setting is off.
    if (m_sweepStarted || LiteGraphics::shared().value())
        return;
    m_sweepStarted = true;
    m_sweep.animateTo(m_look.sweeps, QuibTiming::linear(m_look.sweepSeconds * m_look.sweeps));
}

double SlideToProtect::knobOffset() const
{
    // Travel is 320 - 84 = 236. After a drag of 200 switches on, m_onMix rises to 1 while m_drag
    // falls to 0; the clamp keeps their sum on the track.
    return std::clamp(travel() * m_onMix.value() + m_drag.value(), 0.0, travel());
}

double SlideToProtect::labelOpacity() const
{
    // Fades with the drag alone, in either direction: at 118 of 236 the label is half visible.
    return std::clamp(1.0 - std::abs(m_drag.value()) / travel(), 0.0, 1.0);
}

QString SlideToProtect::label() const
{
    // Pending outranks on and off.
    if (m_state.pending)
        return L(QStringLiteral("Подключаю…"));
    return L(m_state.on ? QStringLiteral("Сдвиньте, чтобы выключить")
                        : QStringLiteral("Сдвиньте, чтобы защитить"));
}

QRectF SlideToProtect::knobRect() const
{
    const QRectF f = frameRect();
    return QRectF(f.left() + knobOffset(), f.top(), m_look.h, m_look.h);
}

bool SlideToProtect::hitLogical(const QPointF& pos) const
{
    return capsule(frameRect()).contains(pos);
}

void SlideToProtect::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !hitLogical(toLogical(event->position()))) {
        event->ignore();
        return;
    }
    m_pressAt = toLogical(event->position());
    // Decided once at the press, against the knob's full 84 square rather than the smaller disc
    // painted.
    m_onKnob = knobRect().contains(*m_pressAt);
    m_dragging = false;
    event->accept();
}

void SlideToProtect::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressAt)
        return;
    const QPointF now = toLogical(event->position());
    const double t = now.x() - m_pressAt->x();
    // Distance counts in any direction, and once 10 is reached the press stays a drag, so coming
    // back doesn't make it a click again.
    if (!m_dragging && QLineF(now, *m_pressAt).length() >= m_look.minDrag)
        m_dragging = true;
    if (!m_dragging || !m_onKnob)
        return;
    // Only movement toward the other end counts.
    const double counted = m_state.on ? (t < 0 ? t : 0.0) : (t >= 0 ? t : 0.0);
    m_drag.jumpTo(counted);
    update();
}

void SlideToProtect::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressAt)
        return;
    const QPointF at = toLogical(event->position());
    const bool dragged = m_dragging;
    const bool onKnob = m_onKnob;
    // The press is cleared before fire(), so whatever that sets off finds no press in progress.
    m_pressAt.reset();
    m_dragging = false;
    if (!dragged) {
        // A click on the capsule.
        if (hitLogical(at))
            fire();
        return;
    }
    // A drag begun off the knob neither moves it nor fires.
    if (!onKnob)
        return;
    // The threshold is 0.8 × 236 = 188.8, so 188 springs back without firing and 189 fires.
    if (std::abs(m_drag.value()) > m_look.commit * travel())
        fire();
    // Runs whether or not it fired; only a changed state, through m_onMix, keeps the knob at the
    // far end.
    m_drag.animateTo(0.0, QuibTiming::spring(0.35, 0.75));
}

void SlideToProtect::paintTrack(QPainter& p, const Track& track)
{
    const QPainterPath shape = capsule(track.frame);
    p.fillPath(shape, track.fill);
    p.strokePath(shape, QPen(track.edge, 1));
}

void SlideToProtect::paintEvent(QPaintEvent*)
{
    const QuibPalette& pal = QuibTheme::shared().palette();
    const double on = std::clamp(m_onMix.value(), 0.0, 1.0);
    const QColor accent = m_state.accent;
    const double h = m_look.h;
    QPainter p(this);
    beginPaint(p);
    const QRectF f = frameRect();

    const QColor fill = mix(alpha(pal.ink, 0.06), alpha(pal.brand, 0.28), on);
    // paintTrack is static and sees only Track, so anything new it draws from must become a field
    // there, where the comparison covers it.
    m_track.paint(p, this, {f, fill, alpha(accent, 0.45)}, &SlideToProtect::paintTrack);

    // Label, kept clear of the knob's end, fading as the knob travels.
    const double leading = lerp(h + 4, 16, on), trailing = lerp(16, h + 4, on);
    // The insets swap from 88 and 16 to 16 and 88 and always add up to 104, so the label's room
    // stays 216 wide and its font size doesn't change as the knob slides.
    const QRectF area = f.adjusted(leading, 0, -trailing, 0);
    QFont font = QuibFont::subheadline(QFont::DemiBold);
    const QString text = label();
    const double natural = QFontMetricsF(font).horizontalAdvance(text);
    // A label 240 wide is scaled by 216 / 240 = 0.9; the font never goes below 0.8 of its size.
    if (natural > area.width())
        font.setPointSizeF(font.pointSizeF() * std::max(0.8, area.width() / natural));
    const QFontMetricsF fm(font);
    const double textW = std::min(area.width(), fm.horizontalAdvance(text));
    const QRectF textRect(area.center().x() - textW / 2, area.top(), textW, area.height());
    // The band of ink sits in the middle of the text at rest and is swept past the
    // trailing edge three times; afterwards the label stays in plain hint.
    const double s = m_sweep.value();
    // At 1.25 sweeps u is 0.25. At 3 the fraction would drop to 0 and put the ink back mid-text,
    // so u is held at 1, where the gradient starts at the text's right edge and leaves plain hint.
    const double u = s >= m_look.sweeps ? 1.0 : s - std::floor(s);
    QLinearGradient paint(QPointF(textRect.left() + u * textW, 0),
                          QPointF(textRect.left() + (1 + u) * textW, 0));
    paint.setColorAt(0, pal.hint);
    paint.setColorAt(0.5, pal.ink);
    paint.setColorAt(1, pal.hint);
    p.save();
    p.setOpacity(labelOpacity());
    p.setFont(font);
    p.setPen(QPen(QBrush(paint), 1));
    p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text);
    p.restore();

    // Knob: a glass circle with the chevrons toward the other end.
    const QRectF knob = knobRect().adjusted(6, 6, -6, -6);
    QPainterPath disc;
    disc.addEllipse(knob);
    StylePaint::glass(p, this, disc, QuibGlass{alpha(accent, 0.3), true});
    const double glyph = QFontMetricsF(QuibFont::title2()).height();
    symbol(p, m_state.on ? QStringLiteral("chevron.left.2") : QStringLiteral("chevron.right.2"), glyph,
           knob.center(), accent);
}
