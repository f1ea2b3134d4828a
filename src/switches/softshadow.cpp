#include "softshadow.h"

#include "platform/imageblur.h"
#include "platform/keptvalues.h"

#include <QPainter>
#include <cmath>

namespace {
// A blurred mask is named by its shape, the shape's size and the blur; a moved shape
// reuses it.
struct ShadowMaskKey
{
    QString shape;
    double width = 0, height = 0, radius = 0;
    bool operator==(const ShadowMaskKey&) const = default;
};
size_t qHash(const ShadowMaskKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.shape, k.width, k.height, k.radius);
}

// A mask tinted with one opaque colour.
struct ShadowTintKey
{
    ShadowMaskKey mask;
    QRgb color = 0;
    bool operator==(const ShadowTintKey&) const = default;
};
size_t qHash(const ShadowTintKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.mask, k.color);
}

struct ShadowMask
{
    QImage image;
    QRectF rect;
    qsizetype sizeInBytes() const { return image.sizeInBytes(); }
};

// The masks of all seven styles take about half a megabyte (the blur keeps them at half
// size); tints come in one per colour, and an accent or palette change adds a set.
constexpr qsizetype shadowMaskBytes = 2 << 20;
constexpr qsizetype shadowTintBytes = 4 << 20;

KeptValues<ShadowMaskKey, ShadowMask, KeptBytes>& shadowMasks()
{
    static KeptValues<ShadowMaskKey, ShadowMask, KeptBytes> masks(shadowMaskBytes);
    return masks;
}

KeptValues<ShadowTintKey, QImage, KeptBytes>& shadowTints()
{
    static KeptValues<ShadowTintKey, QImage, KeptBytes> images(shadowTintBytes);
    return images;
}

ShadowMask makeShadowMask(const QPainterPath& shape, double radius)
{
    // Kept relative to the shape's corner, so a moved shape reuses its mask.
    const QRectF bounds(QPointF(0, 0), shape.boundingRect().size());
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
    return ShadowMask{ImageBlur::blurred(img, radius, 2), area};
}

QImage tintedShadow(const QImage& mask, const QColor& opaque)
{
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    QPainter p(&tinted);
    p.drawImage(0, 0, mask);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(tinted.rect(), opaque);
    return tinted;
}
} // namespace

namespace SoftShadow {
void paint(QPainter& painter, const QString& key, const QPainterPath& shape, double radius,
           const QColor& color, double down)
{
    if (color.alpha() == 0)
        return;
    if (radius <= 0.0) {
        painter.fillPath(shape.translated(0, down), color);
        return;
    }
    const QSizeF size = shape.boundingRect().size();
    const ShadowMaskKey maskKey{key, size.width(), size.height(), radius};
    const ShadowMask& mask = shadowMasks().get(maskKey, [&] { return makeShadowMask(shape, radius); });
    // Tinted once per opaque colour; the colour's own opacity is applied when drawing,
    // so a fading glow reuses its image.
    QColor opaque = color;
    opaque.setAlpha(255);
    const QImage& tinted = shadowTints().get(ShadowTintKey{maskKey, opaque.rgba()},
                                             [&] { return tintedShadow(mask.image, opaque); });
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(painter.opacity() * color.alphaF());
    painter.drawImage(mask.rect.translated(shape.boundingRect().topLeft() + QPointF(0, down)), tinted);
    painter.restore();
}
} // namespace SoftShadow
