/*
 * Paints a glass circle with a symbol at its centre, both scaled about the same point. The setters
 * store a colour role, scale or opacity and ask for a repaint; the widget's size never changes, so
 * an animation driving them does not disturb the layout around it.
 */
#include "glyphdisc.h"

#include "design/controls/quibglass.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibtheme.h"

#include <QPainter>

GlyphDisc::GlyphDisc(QString symbol, QWidget* parent, GlyphDiscLook look)
    : QWidget(parent), m_symbol(std::move(symbol)), m_look(look),
      m_role([](const QuibPalette& p) { return p.brand; })
{
    setFixedSize(m_look.diameter, m_look.diameter);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, qOverload<>(&QWidget::update));
}

void GlyphDisc::setRole(Role role)
{
    // The role is called without a check when painting, so it must not be empty.
    m_role = std::move(role);
    update();
}

void GlyphDisc::setScale(double scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    update();
}

void GlyphDisc::setOpacity(double opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

QSize GlyphDisc::sizeHint() const
{
    return QSize(m_look.diameter, m_look.diameter);
}

void GlyphDisc::paintEvent(QPaintEvent*)
{
    // Nothing is drawn at zero opacity or scale, or below.
    if (m_opacity <= 0 || m_scale <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    const QColor colour = m_role(QuibTheme::shared().palette());
    const QPointF centre = QRectF(rect()).center();
    // At scale 0.5 the default disc is 42 across and its glyph 19, so their proportion holds.
    const double d = m_look.diameter * m_scale;
    const QRectF disc(centre.x() - d / 2, centre.y() - d / 2, d, d);
    QPainterPath circle;
    circle.addEllipse(disc);
    QColor tint = colour;
    tint.setAlphaF(m_look.tintAlpha);
    quibGlassEffect(p, this, circle, QuibGlass{tint, false});
    const double g = m_look.glyphSize * m_scale;
    QuibGlyph(m_symbol, g).paint(p, QRectF(centre.x() - g / 2, centre.y() - g / 2, g, g), colour);
}
