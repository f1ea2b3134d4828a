/*
 * Draws a glyph and one line of text centred in whatever width the parent gives, shortening the
 * text when it does not fit. setText keeps the full text in m_text, shaped through the m_shaped
 * store; drawn decides at paint time between that and a cut copy cached in m_cut. contentRect and
 * paintEvent both go through drawn, so the reported and painted positions agree.
 */
#include "liveline.h"

#include "platform/accessibility.h"
#include "platform/shapedline.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

LiveLine::LiveLine(const QString& symbol, double glyphSize, int gap, const QFont& font, QWidget* parent)
    : QWidget(parent), m_glyph(symbol, glyphSize), m_glyphSize(m_glyph.naturalSize()), m_gap(gap)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFont(font);
    m_text = shapedLine(QString(), font);
    // Its width is the parent's to give: the text never asks for more.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    Accessibility::Description a11y;
    a11y.role = QAccessible::StaticText;
    // The name is read when asked for and is the full text, even while a shortened one is drawn.
    a11y.name = [this] { return text(); };
    Accessibility::describe(this, a11y);
}

void LiveLine::setText(const QString& text, qsizetype shortens)
{
    // Clamping keeps the later split inside the text: 12 for a text of 5 characters becomes 5, and
    // a negative count becomes 0.
    shortens = std::clamp<qsizetype>(shortens, 0, text.size());
    if (text == m_text.text() && shortens == m_shortens)
        return;
    m_shortens = shortens;
    // Only the shortening rule changed here, so nothing is shaped again and no name change is
    // announced.
    if (text == m_text.text()) {
        update();
        return;
    }
    m_text = m_shaped.get(text, [&] { return shapedLine(text, font()); });
    update();
    Accessibility::nameChanged(this);
}

void LiveLine::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

const QStaticText& LiveLine::drawn() const
{
    // A name from the service may be longer than any window: the line keeps to its width.
    const double room = std::max(0.0, width() - m_glyphSize.width() - m_gap);
    if (m_text.size().width() <= room)
        return m_text;
    const std::pair<QString, double> key{m_text.text(), room};
    // The cut depends on the text, the room and m_shortens; repaints with all three unchanged
    // reuse m_cut.
    if (key != m_cutFor || m_cutShortens != m_shortens) {
        m_cutFor = key;
        m_cutShortens = m_shortens;
        const QFontMetricsF metrics(font());
        const QString& text = m_text.text();
        QString cut;
        if (m_shortens > 0) {
            // The start gives way down to its ellipsis; what follows it stays whole if it can.
            const QString rest = text.mid(m_shortens);
            const double restWidth = metrics.horizontalAdvance(rest);
            // With room 100 and a rest 60 wide, the start is elided to 40. If nothing of the start
            // can be shown, cut stays empty and the whole text is elided from its end below.
            const QString start = metrics.elidedText(text.left(m_shortens), Qt::ElideRight, room - restWidth);
            if (!start.isEmpty())
                cut = start + rest;
        }
        if (cut.isEmpty())
            cut = metrics.elidedText(text, Qt::ElideRight, room);
        m_cut = shapedLine(cut, font());
    }
    return m_cut;
}

QRectF LiveLine::contentRect() const
{
    const double w = m_glyphSize.width() + m_gap + drawn().size().width();
    // Rounding puts the content on a whole pixel: 121 wide in 200 starts at 40, not 39.5. Content
    // wider than the line starts at 0 instead of running off to the left.
    return {std::max(0.0, std::round((width() - w) / 2)), 0.0, w, double(height())};
}

QSize LiveLine::sizeHint() const
{
    return QSize(int(std::ceil(m_glyphSize.width() + m_gap + m_text.size().width())),
                 std::max(int(std::ceil(m_glyphSize.height())), fontMetrics().height()));
}

QSize LiveLine::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

void LiveLine::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Kept texts and the cut were shaped in the old font, so both must be dropped before
        // m_text is shaped again.
        m_shaped.clear();
        m_cutFor = {};
        m_text = shapedLine(m_text.text(), font());
        updateGeometry();
        update();
    }
}

void LiveLine::paintEvent(QPaintEvent*)
{
    const QRectF content = contentRect();
    const double glyph = m_glyphSize.width();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    m_glyph.paint(p, QRectF(content.left(), 0, glyph, height()), m_color);
    p.setFont(font());
    p.setPen(m_color);
    // The text's line is centred in the line's height, as a label centres it.
    const double top = (height() - m_text.size().height()) / 2;
    p.drawStaticText(QPointF(content.left() + glyph + m_gap, top), drawn());
}
