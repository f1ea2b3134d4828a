#pragma once
// Draws a glass material in a shape: the blurred backdrop under the widget, a
// frosting layer, an optional tint, an optional hover lift and an optional hairline.

#include <QColor>

#include <optional>

class QPainter;
class QPainterPath;
class QWidget;

struct GlassMaterial
{
    bool dark = true;           // frosting for a dark or a light scheme
    std::optional<QColor> tint; // laid over the frosting
    std::optional<QColor> edge; // hairline around the shape
    double edgeWidth = 0.75;
    bool lifted = false; // interactive glass under the pointer

    bool operator==(const GlassMaterial&) const = default;
};

namespace GlassPainter {
// `shape` is in the widget's coordinates, as is the painter.
void paint(QPainter& painter, const QWidget* widget, const QPainterPath& shape,
           const GlassMaterial& material);
} // namespace GlassPainter
