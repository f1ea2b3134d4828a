/*
 * Draws one centred line of text and picks the font size while painting. The setters store a value
 * and ask for a repaint; shownScale() works out the fit afresh from the text and the current
 * width, so a resize leaves nothing stale.
 */
#include "shrinklabel.h"

#include "platform/accessibility.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

ShrinkLabel::ShrinkLabel(const QFont& font, double minimumScale, QWidget* parent)
    : QWidget(parent), m_font(font), m_minimumScale(minimumScale)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The height comes from the full-size font, so shrinking the text does not move the
    // neighbours.
    setFixedHeight(int(std::ceil(QFontMetricsF(m_font).height())));
    // A line of text it draws itself: read as text, named by it.
    Accessibility::Description a11y;
    a11y.role = QAccessible::StaticText;
    Accessibility::describe(this, a11y);
}

void ShrinkLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ShrinkLabel::setColor(const QColor& color)
{
    m_color = color;
    update();
}

QFont ShrinkLabel::fontAt(double scale) const
{
    QFont f = m_font;
    f.setPointSizeF(m_font.pointSizeF() * scale);
    return f;
}

double ShrinkLabel::shownScale() const
{
    const double full = QFontMetricsF(m_font).horizontalAdvance(m_text);
    if (full <= width() || full <= 0)
        return 1.0;
    // Text 200 wide in a width of 150 gives 0.75; with a minimum of 0.8 it stays at 0.8 and
    // paintEvent() cuts the rest.
    return std::max(m_minimumScale, double(width()) / full);
}

QSize ShrinkLabel::sizeHint() const
{
    return {int(std::ceil(QFontMetricsF(m_font).horizontalAdvance(m_text))), height()};
}

QSize ShrinkLabel::minimumSizeHint() const
{
    return {0, height()};
}

void ShrinkLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont f = fontAt(shownScale());
    p.setFont(f);
    p.setPen(m_color);
    const QString shown = QFontMetricsF(f).elidedText(m_text, Qt::ElideRight, width());
    p.drawText(QRectF(rect()), Qt::AlignCenter, shown);
}
