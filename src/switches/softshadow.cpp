#include "softshadow.h"

#include "platform/imageblur.h"

#include <QCache>
#include <QPainter>
#include <cmath>

namespace {
struct Mask
{
    QImage image;
    QRectF rect;
};

QCache<QString, Mask>& cache()
{
    static QCache<QString, Mask> masks(32);
    return masks;
}

QCache<QString, QImage>& tints()
{
    static QCache<QString, QImage> images(48);
    return images;
}

QString fullKey(const QString& key, const QPainterPath& shape, double radius)
{
    const QSizeF size = shape.boundingRect().size();
    return key + QStringLiteral("|%1x%2|%3").arg(size.width()).arg(size.height()).arg(radius);
}

const Mask* maskFor(const QString& full, const QPainterPath& shape, double radius)
{
    // Kept relative to the shape's corner, so a moved shape reuses its mask.
    const QRectF bounds(QPointF(0, 0), shape.boundingRect().size());
    if (const Mask* hit = cache().object(full))
        return hit;
    const double pad = std::ceil(radius * 2.0);
    const QRectF area = bounds.adjusted(-pad, -pad, pad, pad);
    QImage img(area.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-area.topLeft());
        p.fillPath(shape.translated(-shape.boundingRect().topLeft()), Qt::white);
    }
    auto* mask = new Mask{ImageBlur::blurred(img, radius, 2), area};
    cache().insert(full, mask);
    return mask;
}
} // namespace

namespace SoftShadow {
void paint(QPainter& painter, const QString& key, const QPainterPath& shape, double radius, const QColor& color,
           double down)
{
    if (color.alpha() == 0)
        return;
    if (radius <= 0.0) {
        painter.fillPath(shape.translated(0, down), color);
        return;
    }
    const QString full = fullKey(key, shape, radius);
    const Mask* mask = maskFor(full, shape, radius);
    // Tinted once per opaque colour; the colour's own opacity is applied when drawing,
    // so a fading glow reuses its image.
    QColor opaque = color;
    opaque.setAlpha(255);
    const QString tintKey = full + QLatin1Char('#') + QString::number(opaque.rgba(), 16);
    QImage* tinted = tints().object(tintKey);
    if (!tinted) {
        tinted = new QImage(mask->image.size(), QImage::Format_ARGB32_Premultiplied);
        tinted->fill(Qt::transparent);
        {
            QPainter p(tinted);
            p.drawImage(0, 0, mask->image);
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(tinted->rect(), opaque);
        }
        tints().insert(tintKey, tinted);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(painter.opacity() * color.alphaF());
    painter.drawImage(mask->rect.translated(shape.boundingRect().topLeft() + QPointF(0, down)), *tinted);
    painter.restore();
}
} // namespace SoftShadow
