/*
 * Wraps a QuibGlyph as a widget for layouts: the size is fixed at construction, while the symbol
 * and colour can change later.
 */
#pragma once
// A symbol drawn in one colour, centred in the widget.

#include "design/controls/quibglyph.h"

#include <QWidget>

class GlyphView final : public QWidget
{
    Q_OBJECT
public:
    GlyphView(const QString& symbol, double size, QWidget* parent = nullptr);

    QString symbol() const { return m_glyph.name(); }
    void setSymbol(const QString& symbol);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QuibGlyph m_glyph;
    // Default-constructed, so it is an invalid QColor until setColor is called.
    QColor m_color;
};
