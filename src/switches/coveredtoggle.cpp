/*
 * Draws a lever switch under a hinged cover and decides what a tap means from whether the cover is
 * up. Taps accepted by hitLogical go to activate, which opens the cover or fires the action and
 * then restarts the closing delay. m_open changes at once and governs the taps, while m_openMix
 * only follows it for the drawing. The on flag comes from the switch state alone, so the lever
 * moves when stateChanged reports a change, not when it is tapped.
 */
#include "coveredtoggle.h"

#include "design/controls/quibfont.h"
#include "design/controls/quibtheme.h"
#include "platform/haptics.h"
#include "stylepaint.h"
#include "switchsteps.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>
#include <numbers>

using namespace StylePaint;

namespace {
QRectF centred(const QPointF& c, double w, double h)
{
    return QRectF(c.x() - w / 2, c.y() - h / 2, w, h);
}
} // namespace

// The lamp's blink repaints only the housing's bottom row, while the cover and lever animations
// repaint everything.
CoveredToggle::CoveredToggle(SwitchState state, QWidget* parent)
    : SwitchView(std::move(state), QSizeF(CoveredToggleLook().w, CoveredToggleLook().h),
                 CoveredToggleLook().margin, false, parent),
      m_onMix(m_state.on ? 1.0 : 0.0), m_lamp([this] { updateLogical(lampArea()); }, 0.2)
{
    m_openMix.setCallback([this] { update(); });
    m_onMix.setCallback([this] { update(); });
    m_lamp.setActive(m_state.pending);
}

QRectF CoveredToggle::coverRect() const
{
    // Set 8 above the centre, the cover reaches from 76 above it to 60 below, and so hides the
    // whole socket when closed.
    return centred(frameRect().center() + QPointF(0, -8), 116, 136);
}

QRectF CoveredToggle::lampArea() const
{
    // The bottom row of the housing, with room for the lamp's glow.
    const QRectF f = frameRect();
    return QRectF(f.left(), f.bottom() - 60, f.width(), 60);
}

QPointF CoveredToggle::socketCentre() const
{
    return frameRect().center();
}

double CoveredToggle::leverOffset() const
{
    // Runs from 14.4 below the socket's centre when off to 14.4 above it when on. The value is not
    // clamped, so the spring's overshoot shows in the lever.
    return (18.0 - 36.0 * m_onMix.value()) * 0.8;
}

void CoveredToggle::stateChanged(const SwitchState& old)
{
    if (old.on != m_state.on)
        m_onMix.animateTo(m_state.on ? 1.0 : 0.0, QuibTiming::spring(0.3, 0.55));
    m_lamp.setActive(m_state.pending);
    if (old.on != m_state.on || old.pending != m_state.pending || old.accent != m_state.accent)
        update();
}

// A closed cover takes taps over its whole area. Once open, only the circle of radius 30 around
// the socket's centre responds, even while the cover is still swinging up.
bool CoveredToggle::hitLogical(const QPointF& pos) const
{
    if (!m_open && coverRect().contains(pos))
        return true;
    return QLineF(pos, socketCentre()).length() <= 30.0;
}

void CoveredToggle::activate(const QPointF& pos)
{
    if (!m_open && coverRect().contains(pos)) {
        setOpen(true); // the cover takes the tap
    } else if (m_open) {
        fire();
    } else {
        setOpen(true);
    }
    // Every tap starts the delay afresh, including the one that fires the action, so the cover
    // stays up while the lever is in use.
    scheduleClose();
}

void CoveredToggle::setOpen(bool open)
{
    // An unchanged value stops here, so there is no second haptic or animation. The automatic
    // close passes through here too and gives the same haptic as a tap.
    if (m_open == open)
        return;
    m_open = open;
    m_openMix.animateTo(open ? 1.0 : 0.0, QuibTiming::spring(0.45, 0.7));
    Haptics::shared().request(Haptics::Kind::impactLight);
    update();
}

void CoveredToggle::scheduleClose()
{
    // Drops the delay still waiting from an earlier tap, which would otherwise close the cover too
    // soon. The QPointer is null once its step has been destroyed, and deleting null does nothing.
    delete m_closeTask.data();
    m_closeTask = SwitchSteps::after(m_look.closeAfter, this, [this] { setOpen(false); });
}

void CoveredToggle::paintEvent(QPaintEvent*)
{
    const QuibPalette& pal = QuibTheme::shared().palette();
    // Clamped for the lamp's glow opacities; leverOffset reads the raw value.
    const double on = std::clamp(m_onMix.value(), 0.0, 1.0);
    const QColor accent = m_state.accent;
    QPainter p(this);
    beginPaint(p);
    const QPointF c = frameRect().center();

    // Housing with its title, lamp and state word.
    const QRectF housing = centred(c, 190, 240);
    QLinearGradient metal(housing.topLeft(), housing.bottomLeft());
    metal.setColorAt(0, grey(0.18));
    metal.setColorAt(1, grey(0.07));
    p.fillPath(rounded(housing, 26), metal);
    const QRectF inner = housing.adjusted(16, 16, -16, -16);
    const QFont title = QuibFont::caption2(QFont::ExtraBold);
    QFont spaced = title;
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    const QFontMetricsF tm(spaced);
    centredText(p, QPointF(c.x(), inner.top() + tm.height() / 2), QStringLiteral("ЗАЩИТА"), spaced, pal.hint);

    const QFont wordFont = QuibFont::caption(QFont::ExtraBold);
    const QFontMetricsF wm(wordFont);
    const QString word = m_state.on ? QStringLiteral("ВКЛ") : QStringLiteral("ВЫКЛ");
    const double wordW = wm.horizontalAdvance(word);
    // Lamp of 9, gap of 6 and the word are centred as one row. With a word 30 wide the row is 45,
    // so the lamp's centre is 18 left of the middle and the text starts 7.5 left of it.
    const double rowW = 9 + 6 + wordW;
    const double rowY = inner.bottom() - std::max(9.0, wm.height()) / 2;
    const QPointF lampAt(c.x() - rowW / 2 + 4.5, rowY);
    const QPainterPath lamp = circle(lampAt, 9);
    p.save();
    // The blink applies to the lamp and its glows only; restore ends it before the word is drawn.
    p.setOpacity(lampOpacity());
    // The two glows cross-fade with the on change, so their weights add up to 1 throughout.
    glow(p, QStringLiteral("toggle-lamp8"), lamp, 8, alpha(accent, on));
    glow(p, QStringLiteral("toggle-lamp2"), lamp, 2, alpha(accent, 1.0 - on));
    p.fillPath(lamp, accent);
    p.restore();
    p.setFont(wordFont);
    p.setPen(accent);
    p.drawText(QRectF(lampAt.x() + 4.5 + 6, rowY - wm.height() / 2, wordW + 2, wm.height()),
               Qt::AlignLeft | Qt::AlignVCenter, word);

    // Socket and lever.
    const QPainterPath socket = circle(c, 60);
    p.fillPath(socket, grey(0.25));
    p.strokePath(socket, QPen(alpha(Qt::white, 0.15), 1));
    const QRectF lever = centred(c + QPointF(0, leverOffset()), 14, 32);
    QLinearGradient shine(lever.topLeft(), lever.topRight());
    shine.setColorAt(0, grey(0.95));
    shine.setColorAt(1, grey(0.6));
    p.fillPath(capsule(lever), shine);

    // Painted last, so that the cover lies over the socket and lever.
    paintCover(p);
}

void CoveredToggle::paintCover(QPainter& p) const
{
    const QRectF r = coverRect();
    const double angle = coverAngle() * std::numbers::pi / 180.0;
    p.save();
    // Swings about its top edge, away from the viewer, with a little perspective.
    const QPointF hinge(r.center().x(), r.top());
    p.translate(hinge);
    const double depth = std::max(r.width(), r.height());
    // With the hinge at y = 0, heights shrink by the cosine and everything is divided by a depth
    // that grows with y. At −60 degrees the bottom edge, 136 down, has a divisor of about 1.43 and
    // lands near 47 with 0.7 of its width. At −120 degrees the cosine is negative, so the cover
    // stands above the hinge, upside down. At 0 the matrix changes nothing.
    const QTransform swing(1, 0, 0, 0, std::cos(angle), -std::sin(angle) * m_look.perspective / depth, 0, 0,
                           1);
    // Combined with the painter's current transform; replacing it would lose the move to the hinge
    // and whatever was set up before.
    p.setWorldTransform(swing, true);
    p.translate(-hinge);

    const QPainterPath shape = rounded(r, 16);
    glow(p, QStringLiteral("toggle-cover"), shape, 10, alpha(Qt::black, 0.33), 6);
    QLinearGradient red(r.topLeft(), r.bottomLeft());
    red.setColorAt(0, QColor::fromRgbF(0.90f, 0.15f, 0.12f));
    red.setColorAt(1, QColor::fromRgbF(0.55f, 0.05f, 0.05f));
    p.fillPath(shape, red);
    const QColor mark = alpha(Qt::white, 0.85);
    QFont brand = QuibFont::caption(QFont::Black);
    brand.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    const double symbolSize = QFontMetricsF(QuibFont::title2()).height();
    const double brandH = QFontMetricsF(brand).height();
    // Symbol, gap of 4 and lettering are stacked as one block, centred on the cover.
    const double top = r.center().y() - (symbolSize + 4 + brandH) / 2;
    symbol(p, QStringLiteral("shield.lefthalf.filled"), symbolSize,
           QPointF(r.center().x(), top + symbolSize / 2), mark);
    centredText(p, QPointF(r.center().x(), top + symbolSize + 4 + brandH / 2), QStringLiteral("QUIB"), brand,
                mark);
    p.strokePath(shape, QPen(alpha(Qt::white, 0.25), 1));
    p.restore();
}
