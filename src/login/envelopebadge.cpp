/*
 * Paints a disc with a glyph on it and swells both for a moment on request. bounce() runs one
 * animated value from 0 to 1, its steps repaint the widget, and paintEvent() turns the value into
 * a scale through shownScale().
 */
#include "envelopebadge.h"

#include "platform/accessibility.h"

#include "design/controls/quibtheme.h"

#include <QPainter>

#include <cmath>
#include <numbers>

EnvelopeBadge::EnvelopeBadge(QWidget* parent)
    : QWidget(parent), m_glyph(QStringLiteral("envelope.badge.fill"), EnvelopeBadgeLook().glyph)
{
    setFixedSize(sizeHint());
    m_bounce.setCallback([this] { update(); });
    QuibTheme::follow(this);
    // Decoration: nothing for assistive technology to read.
    Accessibility::hide(this);
}

void EnvelopeBadge::bounce()
{
    ++m_bounces;
    // Back to 0 first, so a call during a running bounce starts it over.
    m_bounce.jumpTo(0.0);
    m_bounce.animateTo(1.0, QuibTiming::linear(m_look.bounceSeconds));
}

double EnvelopeBadge::shownScale() const
{
    const double t = std::clamp(m_bounce.value(), 0.0, 1.0);
    // The scale is 1 at both ends and larger between them: at t = 0.5 it is 1 + 0.22 * 1 * 0.5 =
    // 1.11.
    return 1.0 + m_look.bounceScale * std::sin(t * std::numbers::pi) * (1.0 - t);
}

QSize EnvelopeBadge::sizeHint() const
{
    // Room for the full swell, so the scaled disc is not cut off: 72 * 1.22 = 87.84, rounded up to
    // 88.
    const int d = int(std::ceil(m_look.diameter * (1.0 + m_look.bounceScale)));
    return {d, d};
}

void EnvelopeBadge::paintEvent(QPaintEvent*)
{
    const QColor brand = QuibTheme::shared().palette().brand;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    p.translate(c);
    const double s = shownScale();
    p.scale(s, s);
    QColor disc = brand;
    disc.setAlphaF(float(m_look.discAlpha));
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    const double r = m_look.diameter / 2;
    p.drawEllipse(QPointF(0, 0), r, r);
    m_glyph.paint(p, QRectF(-r, -r, 2 * r, 2 * r), brand);
}
