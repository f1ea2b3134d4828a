#include "glasspainter.h"

#include "platform/glassbackdrop.h"
#include "platform/poolpainter.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <cmath>
#include <list>

namespace {
struct Look
{
    // The frosting: a light veil that separates glass from the backdrop.
    static constexpr double darkFrost = 0.07;
    static constexpr double lightFrost = 0.45;
    // Without a backdrop the glass still needs some body.
    static constexpr double darkBody = 0.05;
    static constexpr double lightBody = 0.35;
    static constexpr double liftDark = 0.05;
    static constexpr double liftLight = 0.04;
};

// Everything a piece of glass looks like depends on. Two pieces with equal keys draw the
// same pixels, wherever they are.
struct FaceKey
{
    qint64 backdrop = 0; // the blurred copy's cache key; 0 without one
    QRectF source;       // the part of it under the widget
    QSize widget;
    qreal dpr = 1;
    QPainterPath shape;
    GlassMaterial material;

    bool operator==(const FaceKey&) const = default;
};

size_t qHash(const FaceKey& k, size_t seed = 0)
{
    const QRectF bounds = k.shape.boundingRect();
    return qHashMulti(seed, k.backdrop, k.widget.width(), k.widget.height(), k.source.x(), k.source.y(),
                      bounds.width(), bounds.height(), k.material.tint ? k.material.tint->rgba() : 0,
                      k.material.lifted);
}

// A glass piece drawn once into an image; painted again it is one image blend, which
// the rasteriser does inline instead of splitting a tall clipped fill across threads.
struct Face
{
    FaceKey key;
    QRect bounds; // in the widget's coordinates
    QImage image;
};

struct Kept
{
    // A face is kept for a key only when it comes back: glass that moves with a scroll
    // or an animation changes its key every frame, and its faces are drawn once.
    static constexpr qsizetype faces = 24;
    static constexpr qsizetype bytes = 24 * 1024 * 1024;
    static constexpr qsizetype seenKeys = 64;
    // Pieces larger than this (in pixels) are drawn in part, never kept.
    static constexpr qint64 largeArea = 4 * 1024 * 1024;
};

std::list<Face>& faces()
{
    static std::list<Face> list;
    return list;
}

QList<size_t>& seen()
{
    static QList<size_t> list;
    return list;
}

void paintGlass(QPainter& painter, const QRectF& widgetRect, const QPainterPath& shape,
                const GlassMaterial& material, const QImage& backdrop, const QRectF& source)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(shape, Qt::IntersectClip);
    if (!backdrop.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(widgetRect, backdrop, source);
    } else {
        painter.fillPath(shape, QColor::fromRgbF(1, 1, 1, material.dark ? Look::darkBody : Look::lightBody));
    }
    painter.fillPath(shape, QColor::fromRgbF(1, 1, 1, material.dark ? Look::darkFrost : Look::lightFrost));
    if (material.tint)
        painter.fillPath(shape, *material.tint);
    if (material.lifted)
        painter.fillPath(shape, material.dark ? QColor::fromRgbF(1, 1, 1, Look::liftDark)
                                              : QColor::fromRgbF(0, 0, 0, Look::liftLight));
    painter.restore();

    if (material.edge) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(*material.edge, material.edgeWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
        painter.restore();
    }
}

// The glass for `key` drawn into an image of its own (null when the shape is empty).
// Every glass that lands on whole pixels is drawn this way, kept or not: drawn straight
// onto the window, the same glass rounds differently from a face, and differently again
// under the clip of a partial repaint, so a repaint of a part would not match the rest.
Face makeFace(const FaceKey& key, const QPixmap& backdrop, const QRect& within = {})
{
    // The shape and its hairline, in whole pixels; of a very large piece only the part asked for.
    const double margin = (key.material.edge ? key.material.edgeWidth : 0.0) + 1.0;
    QRect bounds = key.shape.boundingRect().adjusted(-margin, -margin, margin, margin).toAlignedRect();
    if (within.isValid())
        bounds &= within;
    if (bounds.isEmpty())
        return {};
    Face face{key, bounds,
              QImage((QSizeF(bounds.size()) * key.dpr).toSize(), QImage::Format_ARGB32_Premultiplied)};
    face.image.setDevicePixelRatio(key.dpr);
    face.image.fill(Qt::transparent);
    const QImage source = backdrop.toImage();
    const QRectF widgetRect(QPointF(0, 0), QSizeF(key.widget));
    PoolPainter::paint(face.image, [&](QPainter& p) {
        p.translate(-bounds.topLeft());
        paintGlass(p, widgetRect, key.shape, key.material, source, key.source);
    });
    return face;
}

// The face for `key`: a kept one, one kept now for a key seen just before, or else one
// made for this paint alone (in `once`). Null when the shape is empty.
const Face* faceFor(const FaceKey& key, const QPixmap& backdrop, Face& once)
{
    auto& list = faces();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->key == key) {
            list.splice(list.begin(), list, it);
            return &list.front();
        }
    }
    const size_t hash = qHash(key);
    QList<size_t>& keys = seen();
    if (!keys.contains(hash)) {
        keys.append(hash);
        if (keys.size() > Kept::seenKeys)
            keys.removeFirst();
        once = makeFace(key, backdrop);
        return once.image.isNull() ? nullptr : &once;
    }

    Face face = makeFace(key, backdrop);
    if (face.image.isNull())
        return nullptr;
    list.push_front(std::move(face));
    // The newest faces are kept, up to a count and a size.
    qsizetype bytes = 0, count = 0;
    for (auto it = list.begin(); it != list.end();) {
        bytes += it->image.sizeInBytes();
        if (++count > 1 && (count > Kept::faces || bytes > Kept::bytes))
            it = list.erase(it);
        else
            ++it;
    }
    return &list.front();
}
} // namespace

void GlassPainter::paint(QPainter& painter, const QWidget* widget, const QPainterPath& shape,
                         const GlassMaterial& material)
{
    const GlassBackdrop::Slice slice = GlassBackdrop::under(widget);
    // A face lands pixel for pixel: not rotated, scaled or moved by part of a pixel.
    const QTransform& t = painter.transform();
    const bool whole =
        t.type() <= QTransform::TxTranslate && t.dx() == std::round(t.dx()) && t.dy() == std::round(t.dy());
    if (whole && painter.device()) {
        const qreal dpr = painter.device()->devicePixelRatioF();
        const FaceKey key{slice.pixmap.isNull() ? 0 : slice.pixmap.cacheKey(),
                          slice.source,
                          widget->size(),
                          dpr,
                          shape,
                          material};
        // A piece far larger than a screen (a card under a long list) is drawn only where it
        // shows: a face of it whole would cost its whole area at each change. A part lands on
        // the same pixels as the whole would, each whole pixel being drawn alike.
        if (qint64(widget->width()) * widget->height() > Kept::largeArea) {
            const QRect shown = widget->visibleRegion().boundingRect();
            if (shown.isEmpty())
                return;
            const Face part = makeFace(key, slice.pixmap, shown);
            if (!part.image.isNull())
                painter.drawImage(part.bounds.topLeft(), part.image);
            return;
        }
        Face once;
        if (const Face* face = faceFor(key, slice.pixmap, once)) {
            painter.drawImage(face->bounds.topLeft(), face->image);
            return;
        }
    }
    paintGlass(painter, QRectF(widget->rect()), shape, material, slice.pixmap.toImage(), slice.source);
}
