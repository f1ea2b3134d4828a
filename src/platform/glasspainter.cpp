#include "glasspainter.h"

#include "platform/glassbackdrop.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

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
} // namespace

void GlassPainter::paint(QPainter& painter, const QWidget* widget, const QPainterPath& shape,
                         const GlassMaterial& material)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(shape, Qt::IntersectClip);

    const GlassBackdrop::Slice slice = GlassBackdrop::under(widget);
    if (!slice.pixmap.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRectF(widget->rect()), slice.pixmap, slice.source);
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
