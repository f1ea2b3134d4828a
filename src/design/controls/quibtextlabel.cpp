#include "quibtextlabel.h"

#include "design/controls/quibtheme.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>

#include <algorithm>

namespace {

// Past this a wrapped label no longer asks for room to show its longest word whole: the
// word is broken instead. Ordinary words stay under it.
constexpr int wholeWordChars = 8;
// As wide as a wrapped label asks to be at most, as QLabel's own guess.
constexpr int preferredLineChars = 80;

} // namespace

QuibTextLabel::QuibTextLabel(const QString& text, const QFont& font, Role role, QWidget* parent)
    : QLabel(text, parent), m_role(std::move(role))
{
    setFont(font);
    setTextFormat(Qt::PlainText);
    // Inside a button a label would take the button's text role; ours is WindowText.
    setForegroundRole(QPalette::WindowText);
    applyColor();
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, &QuibTextLabel::applyColor);
}

void QuibTextLabel::setRole(Role role)
{
    m_role = std::move(role);
    applyColor();
}

void QuibTextLabel::setLongWords(LongWords longWords)
{
    if (m_longWords == longWords)
        return;
    m_longWords = longWords;
    updateGeometry();
    update();
}

void QuibTextLabel::applyColor()
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, m_role(QuibTheme::shared().palette()));
    setPalette(pal);
}

bool QuibTextLabel::breaksWords() const
{
    if (!wordWrap() || text().isEmpty())
        return false;
    return textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text()));
}

QSize QuibTextLabel::marginsSize() const
{
    const QMargins m = contentsMargins();
    return {m.left() + m.right() + 2 * margin(), m.top() + m.bottom() + 2 * margin()};
}

int QuibTextLabel::roomFor(int width) const
{
    return std::max(1, width - marginsSize().width());
}

bool QuibTextLabel::fitsBetweenWords(int room) const
{
    // Asked on every paint: a label repainted in a new colour measures nothing again.
    const int flags = int(alignment()) | Qt::TextWordWrap;
    if (m_fits.room == room && m_fits.flags == flags && m_fits.text == text() && m_fits.font == font())
        return m_fits.fits;
    const bool fits = fontMetrics().boundingRect(QRect(0, 0, room, 100000), flags, text()).width() <= room;
    m_fits = {text(), font(), room, flags, fits};
    return fits;
}

namespace {

// The lines of `text` laid out at `width`, with the width each line's text takes.
QList<std::pair<QString, qreal>> laidOut(const QString& text, const QFont& font, int width,
                                         QTextOption::WrapMode mode)
{
    QString plain = text;
    plain.replace(u'\n', QChar::LineSeparator);
    QTextOption option;
    option.setWrapMode(mode);
    QTextLayout layout(plain, font);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<std::pair<QString, qreal>> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // A line ends in the blank or the line break it was broken at.
        lines.append({plain.mid(line.textStart(), line.textLength()).trimmed(), line.naturalTextWidth()});
    }
    layout.endLayout();
    return lines;
}

} // namespace

QString QuibTextLabel::brokenLines(const QString& text, const QFont& font, int width)
{
    QStringList lines;
    for (const auto& [line, advance] : laidOut(text, font, width, QTextOption::WrapAtWordBoundaryOrAnywhere))
        lines << line;
    return lines.join(u'\n');
}

QStringList QuibTextLabel::elidedLines(const QString& text, const QFont& font, int width)
{
    const QFontMetricsF metrics(font);
    QStringList lines;
    for (const auto& [line, advance] : laidOut(text, font, width, QTextOption::WordWrap))
        lines << (advance > width ? metrics.elidedText(line, Qt::ElideRight, width) : line);
    return lines;
}

QString QuibTextLabel::ownLines(int room) const
{
    if (m_longWords == LongWords::elided)
        return elidedLines(text(), font(), room).join(u'\n');
    return brokenLines(text(), font(), room);
}

QStringList QuibTextLabel::shownLines() const
{
    const int room = contentsRect().width() - 2 * margin();
    if (breaksWords() && !fitsBetweenWords(room))
        return ownLines(room).split(u'\n');
    if (!wordWrap())
        return text().split(u'\n');
    QStringList lines;
    for (const auto& [line, advance] : laidOut(text(), font(), room, QTextOption::WordWrap))
        lines << line;
    return lines;
}

int QuibTextLabel::heightForWidth(int width) const
{
    // QLabel lays a wrapped text out anew on every call.
    return m_heights.height(
        {text(), font(), wordWrap(), textFormat(), contentsMargins(), margin(), indent(), m_longWords}, width,
        [this](int w) {
            const int room = roomFor(w);
            if (!breaksWords() || fitsBetweenWords(room))
                return QLabel::heightForWidth(w);
            const QString lines = ownLines(room);
            return fontMetrics().boundingRect(QRect(0, 0, room, 100000), int(alignment()), lines).height() +
                   marginsSize().height();
        });
}

QSize QuibTextLabel::sizeHint() const
{
    QSize hint = QLabel::sizeHint();
    if (!breaksWords())
        return hint;
    const int widest = fontMetrics().averageCharWidth() * preferredLineChars + marginsSize().width();
    if (hint.width() > widest)
        hint = {widest, heightForWidth(widest)};
    return hint;
}

QSize QuibTextLabel::minimumSizeHint() const
{
    QSize least = QLabel::minimumSizeHint();
    if (breaksWords())
        least.setWidth(std::min(least.width(),
                                fontMetrics().averageCharWidth() * wholeWordChars + marginsSize().width()));
    return least;
}

void QuibTextLabel::paintEvent(QPaintEvent* event)
{
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    if (!breaksWords() || fitsBetweenWords(room.width())) {
        QLabel::paintEvent(event);
        return;
    }
    // What QLabel draws for a plain text, with the long words broken or ended in "…".
    QPainter painter(this);
    drawFrame(&painter);
    QStyleOption option;
    option.initFrom(this);
    const int direction = text().isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    const int flags = int(QStyle::visualAlignment(layoutDirection(), alignment())) | direction;
    style()->drawItemText(&painter, room, flags, option.palette, isEnabled(), ownLines(room.width()),
                          foregroundRole());
}
