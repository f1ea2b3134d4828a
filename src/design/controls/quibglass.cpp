/*
 * Draws the glass look on a painter path, builds the capsule and rounded paths, and outlines
 * keyboard focus. Both drawing functions read the shared theme's palette at each call, so a new
 * palette shows at the next repaint.
 */
#include "quibglass.h"

#include "design/controls/quibtheme.h"
#include "platform/glasspainter.h"

#include <algorithm>

void quibGlassEffect(QPainter& painter, const QWidget* widget, const QPainterPath& shape,
                     const QuibGlass& glass, bool hovered)
{
    const QuibPalette& p = QuibTheme::shared().palette();
    GlassMaterial m;
    m.dark = p.dark;
    m.tint = glass.tint ? glass.tint : p.glassTint;
    m.edge = p.glassEdge;
    m.lifted = glass.interactive && hovered;
    GlassPainter::paint(painter, widget, shape, m);
}

QPainterPath quibCapsule(const QRectF& rect)
{
    QPainterPath path;
    const double r = std::min(rect.width(), rect.height()) / 2.0;
    path.addRoundedRect(rect, r, r);
    return path;
}

QPainterPath quibRoundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    // The radius is capped at half of each side: 26 on a 100 by 40 rectangle becomes 20, a
    // capsule.
    const double r = std::min({radius, rect.width() / 2.0, rect.height() / 2.0});
    path.addRoundedRect(rect, r, r);
    return path;
}

void quibFocusCapsule(QPainter& painter, const QRectF& rect)
{
    constexpr double width = 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(1.0);
    painter.setPen(QPen(QuibTheme::shared().palette().brand, width));
    painter.setBrush(Qt::NoBrush);
    // The pen straddles its path, so an inset of half its width keeps the stroke inside rect.
    painter.drawPath(quibCapsule(rect.adjusted(width / 2, width / 2, -width / 2, -width / 2)));
    painter.restore();
}
