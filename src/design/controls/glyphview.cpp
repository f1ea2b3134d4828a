/*
 * Holds a glyph and a colour and paints the one in the other over the whole widget; the setters
 * ask for a repaint only when the value really changes.
 */
#include "glyphview.h"

#include <QPainter>

GlyphView::GlyphView(const QString& symbol, double size, QWidget* parent)
    : QWidget(parent), m_glyph(symbol, size)
{
}

void GlyphView::setSymbol(const QString& symbol)
{
    if (symbol == m_glyph.name())
        return;
    // A glyph is replaced whole, so the old size is carried over to the new symbol.
    m_glyph = QuibGlyph(symbol, m_glyph.size());
    update();
}

void GlyphView::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

QSize GlyphView::sizeHint() const
{
    return m_glyph.naturalSize().toSize();
}

void GlyphView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    m_glyph.paint(p, QRectF(rect()), m_color);
}
