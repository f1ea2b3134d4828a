/*
 * Draws the text one character at a time, measuring with the same font it paints with. Setting a
 * text or colour only stores it and asks for a repaint; the layout is worked out anew in each
 * paint.
 */
#include "pinglabel.h"

#include <QFontMetricsF>
#include <QPainter>

namespace overlay {

PingLabel::PingLabel(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PingLabel::setText(const QString& text, const QColor& color)
{
    // An unchanged answer costs no repaint.
    if (text == m_text && color == m_color)
        return;
    m_text = text;
    m_color = color;
    update();
}

void PingLabel::paintEvent(QPaintEvent*)
{
    if (m_text.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(m_color);
    const QFontMetricsF metrics(font());
    // Qt 6.4 cannot ask the font for tabular figures, so each digit gets a cell as wide
    // as the widest digit.
    qreal digitCell = 0;
    for (char16_t d = u'0'; d <= u'9'; ++d)
        digitCell = std::max(digitCell, metrics.horizontalAdvance(QChar(d)));
    const qreal baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    qreal x = 0;
    for (const QChar c : m_text) {
        const qreal advance = metrics.horizontalAdvance(c);
        if (c.isDigit()) {
            // A narrow digit is centred in its cell: with a cell of 7 and a "1" of width 5, it is
            // drawn at x + 1, and x still moves on by 7.
            painter.drawText(QPointF(x + (digitCell - advance) / 2, baseline), QString(c));
            x += digitCell;
        } else {
            painter.drawText(QPointF(x, baseline), QString(c));
            x += advance;
        }
    }
}

} // namespace overlay
