#include "shimmer.h"

#include <QLinearGradient>
#include <QPainter>
#include <cmath>

namespace {
const ShimmerLook look;
} // namespace

Shimmer::Shimmer(std::function<void()> repaint) : m_ticker(std::move(repaint)) {}

void Shimmer::setActive(bool active)
{
    m_ticker.setRunning(active);
}

double Shimmer::bandOffset(double t)
{
    const double p = std::fmod(t, look.period) / look.period;
    return look.travel * p - look.bandWidth;
}

void Shimmer::paint(QPainter& painter, const QRectF& area) const
{
    if (!active())
        return;
    const double w = area.width();
    const double x = area.left() + bandOffset(FrameTicker::now()) * w;
    const QRectF band(x, area.top(), look.bandWidth * w, area.height());
    QLinearGradient g(band.topLeft(), band.topRight());
    g.setColorAt(0, QColor(255, 255, 255, 0));
    g.setColorAt(0.5, QColor(255, 255, 255, int(std::lround(255 * look.peakOpacity))));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillRect(band.intersected(area), g);
}
