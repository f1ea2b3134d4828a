#include "layercache.h"

#include <QPainter>
#include <QWidget>
#include <cmath>

LayerFrame LayerFrame::of(const QPainter& painter, const QWidget* widget)
{
    return {painter.worldTransform(), widget->size(), widget->devicePixelRatioF(), int(painter.renderHints())};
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
        m_image = QImage(px, QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(dpr);
        m_image.fill(Qt::transparent);
        {
            QPainter q(&m_image);
            q.setRenderHints(painter.renderHints());
            q.setWorldTransform(painter.worldTransform());
            draw(q);
        }
        ++m_renders;
        kept = Kept::named;
    }
    painter.save();
    painter.resetTransform();
    // A copy at whole pixels: without the smoothing hints the engine blends it row by
    // row on this thread instead of through its span pipeline and thread pool.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPointF(0, 0), m_image);
    painter.restore();
    return kept;
}
