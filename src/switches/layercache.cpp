#include "layercache.h"

#include <QPainter>
#include <QWidget>
#include <cmath>

namespace {
QString transformKey(const QTransform& t)
{
    return QStringLiteral("%1,%2,%3,%4,%5,%6")
        .arg(t.m11(), 0, 'g', 12)
        .arg(t.m12(), 0, 'g', 12)
        .arg(t.m21(), 0, 'g', 12)
        .arg(t.m22(), 0, 'g', 12)
        .arg(t.dx(), 0, 'g', 12)
        .arg(t.dy(), 0, 'g', 12);
}
} // namespace

void LayerCache::paint(QPainter& painter, const QWidget* widget, const QString& key,
                       const std::function<void(QPainter&)>& draw)
{
    const qreal dpr = widget->devicePixelRatioF();
    const QString full = key + QLatin1Char('|') + transformKey(painter.worldTransform()) + QLatin1Char('|') +
                         QString::number(widget->width()) + QLatin1Char('x') + QString::number(widget->height()) +
                         QLatin1Char('@') + QString::number(dpr) + QLatin1Char('|') +
                         QString::number(int(painter.renderHints()));
    const bool still = full == m_lastKey;
    m_lastKey = full;
    // The image holds the layer at full opacity.
    if (painter.opacity() < 1.0) {
        draw(painter);
        return;
    }
    if (full != m_key) {
        m_image = QImage();
        m_key.clear();
        if (!still) {
            draw(painter);
            return;
        }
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
        m_key = full;
        ++m_renders;
    }
    painter.save();
    painter.resetTransform();
    // A copy at whole pixels: without the smoothing hints the engine blends it row by
    // row on this thread instead of through its span pipeline and thread pool.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPointF(0, 0), m_image);
    painter.restore();
}

void LayerCache::clear()
{
    m_image = QImage();
    m_key.clear();
    m_lastKey.clear();
}
