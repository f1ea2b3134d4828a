/*
 * Plays a ring that changes size and fades each time a switch goes from off to on. setOn starts
 * the run, and one animated value from 0 to 1 gives both scale and opacity at each repaint. Mouse
 * events pass through to what lies beneath.
 */
#include "burstring.h"

#include "platform/desktopprobes.h"

#include <QPainter>

BurstRing::BurstRing(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    m_v.setCallback([this] { update(); });
}

void BurstRing::setOn(bool on)
{
    // The first call only records the state, so a switch that starts on shows no ring.
    const bool fire = m_on.has_value() && !*m_on && on && !DesktopProbes::shared().reduceMotion();
    m_on = on;
    if (!fire)
        return;
    ++m_fire;
    // From the start every time, so a quick on-off-on never shows two rings.
    m_v.play(QuibKeyframes(0.0).to(1.0, m_look.seconds, QuibBezier::easeInOut()));
}

void BurstRing::setAccent(const QColor& accent)
{
    if (m_accent == accent)
        return;
    m_accent = accent;
    // At 1 the ring is fully faded, so a new colour needs no repaint.
    if (m_v.value() < 1.0)
        update();
}

double BurstRing::shownScale() const
{
    return m_look.scaleGrowth * m_v.value() + m_look.scaleBase;
}

// Falls from peakOpacity to 0 as the value reaches 1, which lets paintEvent return early at rest.
double BurstRing::shownOpacity() const
{
    return m_look.peakOpacity * (1.0 - m_v.value());
}

void BurstRing::paintEvent(QPaintEvent*)
{
    if (shownOpacity() <= 0.0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(shownOpacity());
    QPen pen(m_accent, m_look.lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    p.setPen(pen);
    const double d = m_look.diameter * shownScale() * m_zoom;
    const QPointF c = QRectF(rect()).center();
    p.drawEllipse(c, d / 2, d / 2);
}
