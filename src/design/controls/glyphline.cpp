/*
 * Centres an optional glyph and a label between two stretches, and recomputes the label's width
 * cap and wrapping whenever the text or the line's size changes. The glyph is a plain child widget
 * whose paint events are caught by eventFilter, which draws the symbol in the colour m_ink picks
 * from the current palette.
 */
#include "glyphline.h"

#include "platform/accessibility.h"

#include "design/controls/quibglyph.h"
#include "design/controls/quibtheme.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>

GlyphLine::GlyphLine(QString symbol, const QString& text, const QFont& font, QuibTextLabel::Role ink,
                     QWidget* parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_ink(ink)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addStretch(0);
    if (!m_symbol.isEmpty()) {
        m_glyph = new QWidget(this);
        // The glyph's box is a square as tall as one line of the font, so it scales with the text.
        const int side = QFontMetrics(font).height();
        m_glyph->setFixedSize(side, side);
        m_glyph->installEventFilter(this);
        Accessibility::hide(m_glyph);
        row->addWidget(m_glyph);
    }
    m_label = new QuibTextLabel(text, font, std::move(ink), this);
    m_label->setAlignment(Qt::AlignCenter);
    // A minimum of one pixel lets the layout squeeze the label below its text's width; fitLabel
    // then turns wrapping on.
    m_label->setMinimumWidth(1);
    row->addWidget(m_label, 1);
    row->addStretch(0);
    fitLabel();
}

void GlyphLine::setText(const QString& text)
{
    m_label->setText(text);
    fitLabel();
}

void GlyphLine::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitLabel();
}

void GlyphLine::fitLabel()
{
    // The label takes the line's room up to its text's width and wraps only when the
    // line is too narrow: a wrapping label alone picks a narrow width of its own.
    const int natural = QFontMetrics(m_label->font()).horizontalAdvance(m_label->text()) + 2;
    // Room beyond this cap goes to the two stretches, which is what keeps the glyph and text
    // centred together.
    m_label->setMaximumWidth(natural);
    const QMargins m = layout()->contentsMargins();
    int available = width() - m.left() - m.right();
    if (m_glyph)
        available -= m_glyph->width() + layout()->spacing();
    m_label->setWordWrap(natural > available);
}

QString GlyphLine::text() const
{
    return m_label->text();
}

void GlyphLine::setSidePadding(int pad)
{
    layout()->setContentsMargins(pad, 0, pad, 0);
}

bool GlyphLine::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_glyph && event->type() == QEvent::Paint) {
        QPainter p(m_glyph);
        QuibGlyph(m_symbol, m_glyph->height())
            .paint(p, QRectF(m_glyph->rect()), m_ink(QuibTheme::shared().palette()));
        // Returning true ends the event here, so the plain widget's own paint handler does not
        // run.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
