/*
 * Paints the widget's whole area as glass, behind the child widgets. The outline is worked out
 * from the current size and radius at each paint, so the setters need only ask for a repaint.
 */
#include "quibglasssurface.h"

#include "design/controls/quibtheme.h"

#include <QPainter>

QuibGlassSurface::QuibGlassSurface(double cornerRadius, QuibGlass glass, QWidget* parent)
    : QWidget(parent), m_radius(cornerRadius), m_glass(glass)
{
    if (m_glass.interactive)
        setAttribute(Qt::WA_Hover);
    QuibTheme::follow(this);
}

void QuibGlassSurface::setCornerRadius(double radius)
{
    m_radius = radius;
    update();
}

void QuibGlassSurface::setGlass(const QuibGlass& glass)
{
    m_glass = glass;
    // Switched both ways, so glass that stops being interactive also stops repainting on pointer
    // enter and leave.
    setAttribute(Qt::WA_Hover, glass.interactive);
    update();
}

QPainterPath QuibGlassSurface::shape() const
{
    // Inset by half the hairline so the edge is not cut at the widget's border.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    return m_radius < 0 ? quibCapsule(r) : quibRoundedRect(r, m_radius);
}

void QuibGlassSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    quibGlassEffect(p, this, shape(), m_glass, underMouse());
}
