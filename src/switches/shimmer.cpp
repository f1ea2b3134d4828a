#include "shimmer.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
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
    const QRectF fill = band.intersected(area);
    // Qt's rasteriser hands a fill of more than about a dozen rows here (spans of the band and
    // of the track's clip) to its thread pool in parts and waits for them, several wake-ups a
    // frame. Bands of fewer rows are filled inline; they meet on whole device rows, so each
    // pixel is filled exactly once, as by one fill.
    const QTransform& t = painter.deviceTransform();
    if (t.type() > QTransform::TxTranslate) {
        painter.fillRect(fill, g);
        return;
    }
    constexpr double rows = 12;
    const int first = int(std::floor((fill.top() + t.dy()) / rows));
    const int last = int(std::floor((fill.bottom() + t.dy()) / rows));
    for (int k = first; k <= last; ++k) {
        const double top = std::max(fill.top(), k * rows - t.dy());
        const double bottom = std::min(fill.bottom(), (k + 1) * rows - t.dy());
        if (bottom > top)
            painter.fillRect(QRectF(fill.left(), top, fill.width(), bottom - top), g);
    }
}
