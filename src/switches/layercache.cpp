#include "layercache.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {
// The part of a layer drawn on a clear image of its widget's size that holds anything: a
// knob or an edge covers a fraction of the widget, and the rest need not be kept.
QRect layerBounds(const QImage& image)
{
    int top = -1, bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int first = 0;
        while (first < image.width() && qAlpha(line[first]) == 0)
            ++first;
        if (first == image.width())
            continue;
        int last = image.width() - 1;
        while (qAlpha(line[last]) == 0)
            --last;
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    return top < 0 ? QRect(0, 0, 1, 1) : QRect(QPoint(left, top), QPoint(right, bottom));
}
} // namespace

LayerFrame LayerFrame::of(const QPainter& painter, const QWidget* widget)
{
    return {painter.worldTransform(), widget->size(), widget->devicePixelRatioF(),
            int(painter.renderHints())};
}

LayerImage::Kept LayerImage::paintLayer(QPainter& painter, const QWidget* widget, bool same, bool still,
                                        const std::function<void(QPainter&)>& draw)
{
    // The image holds the layer at full opacity.
    if (painter.opacity() < 1.0) {
        draw(painter);
        return Kept::unchanged;
    }
    Kept kept = Kept::unchanged;
    if (!same) {
        m_image = QImage();
        if (!still) {
            draw(painter);
            return Kept::nothing;
        }
        const qreal dpr = widget->devicePixelRatioF();
        const QSize px(int(std::ceil(widget->width() * dpr)), int(std::ceil(widget->height() * dpr)));
        QImage whole(px, QImage::Format_ARGB32_Premultiplied);
        whole.setDevicePixelRatio(dpr);
        whole.fill(Qt::transparent);
        {
            QPainter q(&whole);
            q.setRenderHints(painter.renderHints());
            q.setWorldTransform(painter.worldTransform());
            draw(q);
        }
        const QRect bounds = layerBounds(whole);
        m_image = whole.copy(bounds);
        m_image.setDevicePixelRatio(dpr);
        m_origin = bounds.topLeft();
        ++m_renders;
        kept = Kept::named;
    }
    painter.save();
    painter.resetTransform();
    // A copy at whole pixels: without the smoothing hints the engine blends it row by
    // row on this thread instead of through its span pipeline and thread pool.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPointF(m_origin) / m_image.devicePixelRatio(), m_image);
    painter.restore();
    return kept;
}
