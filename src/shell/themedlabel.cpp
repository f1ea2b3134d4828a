/*
 * Recomputes the text colour through a stored function at construction, on a palette change and
 * when that function is replaced.
 */
#include "themedlabel.h"

#include "design/quibtheme.h"

ThemedLabel::ThemedLabel(const QString& text, const QFont& font, Ink ink, QWidget* parent)
    : QLabel(text, parent), m_ink(std::move(ink))
{
    setFont(font);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, &ThemedLabel::repaint);
    repaint();
}

void ThemedLabel::setInk(Ink ink)
{
    m_ink = std::move(ink);
    repaint();
}

// Hides QWidget::repaint(): it sets the palette rather than painting directly.
void ThemedLabel::repaint()
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, m_ink(QuibTheme::shared().palette()));
    setPalette(p);
}
