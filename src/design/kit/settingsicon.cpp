/*
 * Paints a glyph on a rounded plate, with one lit flag choosing the colours of both. The colours
 * are worked out from the current palette at each paint, so nothing is cached that a theme change
 * could make stale.
 */
#include "settingsicon.h"

#include "platform/accessibility.h"

#include "design/controls/quibglyph.h"
#include "design/controls/quibtheme.h"

#include <QPainter>
#include <QPainterPath>

SettingsIcon::SettingsIcon(QString glyph, bool lit, QWidget* parent)
    : QWidget(parent), m_glyph(std::move(glyph)), m_lit(lit)
{
    setFixedSize(m_look.plate, m_look.plate);
    // The row's texts say what it is; the plate is decoration.
    Accessibility::hide(this);
    QuibTheme::follow(this);
}

void SettingsIcon::setLit(bool lit)
{
    // An unchanged state costs no repaint.
    if (lit == m_lit)
        return;
    m_lit = lit;
    update();
}

QColor SettingsIcon::plateColor() const
{
    const QuibPalette& p = QuibTheme::shared().palette();
    QColor c = m_lit ? p.brand : p.ink;
    // Replaces the palette colour's own alpha: 0.16 when lit, 0.07 when not.
    c.setAlphaF(float(m_lit ? m_look.litWash : m_look.unlitWash));
    return c;
}

QColor SettingsIcon::glyphColor() const
{
    const QuibPalette& p = QuibTheme::shared().palette();
    return m_lit ? p.brand : p.hint;
}

void SettingsIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()), m_look.plateRadius, m_look.plateRadius);
    p.fillPath(plate, plateColor());
    QuibGlyph(m_glyph, m_look.glyph).paint(p, QRectF(rect()), glyphColor());
}
