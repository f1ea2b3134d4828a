/*
 * Lays out an icon beside a content widget on glass and ties both the icon's colour and the glass
 * tint to one animated number, m_focus. setFocused only aims that number at 0 or 1; its callback
 * then runs restyle, which reads the current value back through iconColor and currentGlass. A
 * palette change enters at the same restyle, so colours follow the theme even while no animation
 * runs.
 */
#include "glassfield.h"

#include "design/controls/colorblend.h"
#include "design/controls/glyphview.h"
#include "design/controls/quibtheme.h"

#include <QHBoxLayout>

// The base takes its radius from a temporary GlassFieldLook because m_look is not constructed
// until the base is.
GlassField::GlassField(const QString& icon, QWidget* content, QWidget* parent)
    : QuibGlassSurface(GlassFieldLook().radius, QuibGlass{std::nullopt, true}, parent),
      m_icon(new GlyphView(icon, GlassFieldLook().iconSize, this)), m_content(content)
{
    auto* row = new QHBoxLayout(this);
    row->setSpacing(m_look.spacing);
    row->setContentsMargins(m_look.padX, m_look.padY, m_look.padX, m_look.padY);
    m_icon->setFixedWidth(m_look.iconWidth);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_content, 1, Qt::AlignVCenter);
    m_focus.setCallback([this] { restyle(); });
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, &GlassField::restyle);
    restyle();
}

void GlassField::setFocused(bool focused)
{
    if (focused == m_focused)
        return;
    m_focused = focused;
    m_focus.animateTo(focused ? 1.0 : 0.0, QuibTiming::spring(0.25, 1.0));
}

QuibGlass GlassField::currentGlass() const
{
    const double f = m_focus.value();
    // Unfocused means no tint at all, not a transparent one.
    if (f <= 0.0)
        return QuibGlass{std::nullopt, true};
    QColor tint = QuibTheme::shared().palette().brand;
    // The cap at 1.0 keeps a value above 1 from deepening the tint: 0.5 gives alpha 0.09, and 1.0
    // or more gives 0.18.
    tint.setAlphaF(float(m_look.focusTint * std::min(f, 1.0)));
    return QuibGlass{tint, true};
}

QColor GlassField::iconColor() const
{
    const QuibPalette& p = QuibTheme::shared().palette();
    return colorBlend(p.hint, p.brand, m_focus.value());
}

void GlassField::restyle()
{
    m_icon->setColor(iconColor());
    setGlass(currentGlass());
}
