/*
 * Paints a round start/stop button and maps its state and presses to three animated values: the on
 * change, the ring's dip and the press. Each of them requests a repaint when it moves.
 * paintEvent() scales everything about the centre by the press, copies the bezel and key face from
 * an image kept per resolution, and draws the ring, the label and their glows live on top.
 */
#include "ignitionbutton.h"

#include "stylepaint.h"

#include <QConicalGradient>
#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRadialGradient>

using namespace StylePaint;

namespace {
QPainterPath textPath(const QString& text, const QFont& font, const QPointF& centre)
{
    QPainterPath path;
    const QFontMetricsF fm(font);
    // The advance includes the spacing after the last letter; without taking one off, the text
    // would sit left of the centre.
    const double w = fm.horizontalAdvance(text) - font.letterSpacing();
    // addText() wants the baseline. With an ascent of 20 and a descent of 6 it goes 7 below the
    // centre, so the line reaches 13 up and 13 down.
    path.addText(QPointF(centre.x() - w / 2, centre.y() + (fm.ascent() - fm.descent()) / 2), font, text);
    return path;
}
} // namespace

// As m_look does not exist yet when the base is built, the size and margin come from temporary
// looks.
IgnitionButton::IgnitionButton(SwitchState state, QWidget* parent)
    : SwitchView(std::move(state), QSizeF(IgnitionLook().size, IgnitionLook().size), IgnitionLook().margin,
                 false, parent),
      m_onMix(m_state.on ? 1.0 : 0.0)
{
    for (QuibAnimatedValue* v : {&m_onMix, &m_ringPhase, &m_press})
        v->setCallback([this] { update(); });
    const auto follow = [this](bool down) {
        m_press.animateTo(down ? 1.0 : 0.0, QuibTiming::spring(0.25, 0.5));
    };
    connect(this, &QAbstractButton::pressed, this, [follow] { follow(true); });
    connect(this, &QAbstractButton::released, this, [follow] { follow(false); });
}

void IgnitionButton::stateChanged(const SwitchState& old)
{
    if (old.on != m_state.on)
        m_onMix.animateTo(m_state.on ? 1.0 : 0.0, QuibTiming::spring(0.4, 1.0));
    // The dip also plays when pending ends, but ringOpacity() reads it only while pending, so just
    // the one at the start is seen: from 1 to 0.25 and back.
    if (old.pending != m_state.pending)
        m_ringPhase.play(QuibKeyframes(1.0)
                             .to(0.25, 0.35, QuibBezier::easeInOut())
                             .to(1.0, 0.35, QuibBezier::easeInOut()));
    // The word and the accent switch at once instead of following m_onMix, so they need this
    // repaint.
    if (old.on != m_state.on || old.pending != m_state.pending || old.accent != m_state.accent)
        update();
}

bool IgnitionButton::hitLogical(const QPointF& pos) const
{
    // The square's corners do not count: a corner is about 163 from the centre, past the radius of
    // 115.
    return QLineF(pos, frameRect().center()).length() <= m_look.size / 2;
}

const QImage& IgnitionButton::base(double dpr)
{
    // The reference returned points at the member, so its content is replaced by a call with
    // another ratio.
    if (!m_base.isNull() && m_base.devicePixelRatio() == dpr)
        return m_base;
    const QSizeF l = logicalSize();
    m_base = QImage((l * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    m_base.setDevicePixelRatio(dpr);
    m_base.fill(Qt::transparent);
    QPainter p(&m_base);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = frameRect().center();
    const QPainterPath bezel = circle(c, 230);
    glow(p, QStringLiteral("ignition-bezel"), bezel, 16, alpha(Qt::black, 0.6), 10);
    // Clockwise from 3 o'clock; the conical gradient runs the other way.
    QConicalGradient metal(c, 0);
    const double levels[] = {0.9, 0.35, 0.8, 0.3, 0.9};
    for (int i = 0; i < 5; ++i)
        metal.setColorAt(1.0 - i / 4.0, grey(levels[i]));
    p.fillPath(bezel, metal);
    const QPainterPath key = circle(c, 190);
    // The light is centred on the key's top edge, 95 above the middle. It is even for the first
    // 10, fades until 120, and the remaining 70 down to the bottom keep the darkest grey.
    QRadialGradient face(QPointF(c.x(), c.y() - 95), 120);
    face.setColorAt(10.0 / 120.0, grey(0.2));
    face.setColorAt(1, grey(0.05));
    p.fillPath(key, face);
    return m_base;
}

void IgnitionButton::paintEvent(QPaintEvent*)
{
    const double on = std::clamp(m_onMix.value(), 0.0, 1.0);
    const QColor accent = m_state.accent;
    // Cached at full resolution: images below a ratio of 1 do not draw back to their size.
    const double dpr = devicePixelRatioF();
    QPainter p(this);
    beginPaint(p);
    const QPointF c = frameRect().center();
    const double press = m_press.value();
    // Half a press gives 0.975. Only the picture shrinks; hitLogical() keeps the full radius.
    const double s = 1.0 + (m_look.pressedScale - 1.0) * press;
    p.translate(c);
    p.scale(s, s);
    p.translate(-c);

    p.drawImage(QRectF(QPointF(), logicalSize()), base(dpr));

    // Status ring.
    QPainterPathStroker stroker;
    stroker.setWidth(4);
    const QPainterPath ring = stroker.createStroke(circle(c, 204));
    p.save();
    p.setOpacity(ringOpacity());
    // The wide glow fades in as the tight one fades out: at 0.25 on, their strengths are 0.25 and
    // 0.75.
    glow(p, QStringLiteral("ignition-ring16"), ring, 16, alpha(accent, on));
    glow(p, QStringLiteral("ignition-ring5"), ring, 5, alpha(accent, 1.0 - on));
    p.fillPath(ring, accent);
    p.restore();

    // The key's label: power symbol, ENGINE and START or STOP.
    const QFont engine = StylePaint::font(13, QFont::ExtraBold, 3);
    const QFont wordFont = StylePaint::font(26, QFont::Black, 2);
    const double hSym = 30, hEngine = QFontMetricsF(engine).height(),
                 hWord = QFontMetricsF(wordFont).height();
    const double top = c.y() - (hSym + 6 + hEngine + 6 + hWord) / 2;
    const QPointF engineAt(c.x(), top + hSym + 6 + hEngine / 2);
    const QPointF wordAt(c.x(), top + hSym + 6 + hEngine + 6 + hWord / 2);
    const QPainterPath engineText = textPath(QStringLiteral("ENGINE"), engine, engineAt);
    const QPainterPath wordText = textPath(word(), wordFont, wordAt);
    QPainterPath label = engineText;
    label.addPath(wordText);
    // The symbol is not available as a path here, so a circle of radius 12 takes its place in the
    // glow.
    label.addEllipse(QPointF(c.x(), top + hSym / 2), hSym * 0.4, hSym * 0.4);
    // START and STOP have different outlines, so the word is part of the glow's name.
    const QString glowKey = QStringLiteral("ignition-label-") + word();
    glow(p, glowKey + QStringLiteral("8"), label, 8, alpha(accent, 0.8 * on));
    glow(p, glowKey + QStringLiteral("2"), label, 2, alpha(accent, 0.8 * (1.0 - on)));
    symbol(p, QStringLiteral("power"), hSym, QPointF(c.x(), top + hSym / 2), accent);
    p.fillPath(engineText, accent);
    p.fillPath(wordText, accent);

    p.strokePath(circle(c, 190), QPen(alpha(Qt::white, 0.08), 2));
    // The threshold also skips the negative values of a spring swinging past rest. Coming last,
    // the shade covers the ring and label too.
    if (press > 0.001) {
        // Held down: a little darker.
        p.fillPath(circle(c, 230), alpha(Qt::black, std::clamp(m_look.pressedDarken * press, 0.0, 1.0)));
    }
}
