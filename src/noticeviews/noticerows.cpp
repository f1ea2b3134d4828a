/*
 * Measures, paints and hit-tests one notice card. Everything starts from layout(), which height(),
 * paint() and actionAt() each run afresh, so the drawn parts and the clickable parts agree as long
 * as the list gives them the same width. Each row after the first carries the gap above its card
 * inside its own rect: height() adds it, and the other two take it off before laying out.
 */
#include "noticerows.h"

#include "design/controls/quibbuttonlabel.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtheme.h"
#include "noticesmodel.h"
#include "screen/screenparts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// A notice's text wrapped to `width`, lines apart by the font's leading; the height taken.
double wrapNoticeText(QTextLayout& layout, double width)
{
    // Negative leading counts as zero, so it cannot pull lines into each other, and the height is
    // rounded up to a whole pixel.
    return std::ceil(wrapAnywhere(layout, width, std::max(0.0, QFontMetricsF(layout.font()).leading())));
}

std::shared_ptr<QTextLayout> noticeTextLayout(const QString& text, const QFont& font)
{
    // A layout breaks lines only at the line separator; a "\n" it would draw as nothing,
    // running the notice's paragraphs together.
    QString lines = text;
    lines.replace(u'\n', QChar::LineSeparator);
    return std::make_shared<QTextLayout>(lines, font);
}

// layout() measures with this font and paint() draws with it; a font changed in only one of them
// would no longer fit the width kept for the button.
QFont moveFont(const NoticeRow& row)
{
    return row.readTab ? QuibFont::subheadline(QFont::Medium) : QuibFont::body();
}

// Words in the read tab, a bare checkmark in the active one. The checkmark's spoken name comes
// from moveAction(), not from this label.
QuibButtonLabel moveLabel(const NoticeRow& row)
{
    if (row.readTab)
        return {NoticesModel::moveText(row), {}};
    return {{}, QStringLiteral("checkmark.circle")};
}

} // namespace

// Only the rect's position and width matter: the glass's bottom is set from the content at the
// end, which lets height() pass a rect of height 0. The returned height covers the card without
// the gap above it.
NoticeRows::Card NoticeRows::layout(const NoticeRow& row, const QRect& rect) const
{
    Card c;
    c.glass = QRectF(rect);
    const QRectF inner = c.glass.adjusted(m_look.pad, m_look.pad, -m_look.pad, -m_look.pad);

    // Line 1: the dot, the title as wide as the date leaves it, the date at the end.
    const QFont titleFont = QuibFont::headline();
    const QFont dateFont = QuibFont::caption();
    c.date = m_model.dateText(row);
    const QFontMetricsF dm(dateFont);
    const double dateWidth = c.date.isEmpty() ? 0 : std::ceil(dm.horizontalAdvance(c.date));
    double x = inner.left();
    if (row.dot)
        x += m_look.dot + m_look.dotGap;
    // With a card 340 wide the inner part runs from 16 to 324. A dot moves x to 32, and a date 80
    // wide takes 88 with its gap, leaving 324 - 32 - 88 = 204 for the title. The floor of 1 keeps
    // the wrapping width positive on a very narrow card.
    const double titleWidth =
        std::max(1.0, inner.right() - x - (c.date.isEmpty() ? 0 : dateWidth + m_look.dateGap));
    c.title = noticeTextLayout(row.title, titleFont);
    const double titleHeight = wrapNoticeText(*c.title, titleWidth);
    c.titleRect = QRectF(x, inner.top(), titleWidth, titleHeight);
    if (!c.date.isEmpty())
        c.dateRect = QRectF(inner.right() - dateWidth, inner.top(), dateWidth, std::ceil(dm.height()));
    if (row.dot) {
        // Centred on the title's first line, however many lines follow.
        const double first =
            c.title->lineCount() > 0 ? c.title->lineAt(0).height() : QFontMetricsF(titleFont).height();
        c.dot = QRectF(inner.left(), inner.top() + (first - m_look.dot) / 2.0, m_look.dot, m_look.dot);
    }
    // Without a date its rect is null and counts as 0 high; with one, the text starts below
    // whichever of title and date is taller.
    double y = inner.top() + std::max(titleHeight, c.dateRect.height());

    // Line 2: the text.
    if (!row.text.isEmpty()) {
        y += m_look.spacing;
        c.text = noticeTextLayout(row.text, QuibFont::subheadline());
        const double h = wrapNoticeText(*c.text, inner.width());
        c.textRect = QRectF(inner.left(), y, inner.width(), h);
        y += h;
    }

    // Line 3: the link at the start, the move button at the end, centred on one line.
    y += m_look.spacing;
    c.move = QRectF(inner.right() - m_look.moveSide, y, m_look.moveSide, m_look.moveSide);
    const QSizeF moveLabelSize = moveLabel(row).measure(moveFont(row), 1, inner.width());
    // Moving only the left edge keeps the button flush right: a label 90 wide turns the 44 px
    // square into a 90 by 44 area that grows towards the link.
    if (moveLabelSize.width() > m_look.moveSide)
        c.move.setLeft(inner.right() - std::ceil(moveLabelSize.width()));
    if (NoticesModel::link(row)) {
        const QFont linkFont = QuibFont::subheadline(QFont::Medium);
        const QFontMetricsF lm(linkFont);
        const double w = std::ceil(lm.horizontalAdvance(NoticesModel::linkText()));
        // The link's hit area is as tall as the button beside it.
        c.link = QRectF(inner.left(), y, std::min(w, c.move.left() - inner.left()), m_look.moveSide);
    }
    y += m_look.moveSide;
    // `y` now stands at the button's foot, so the bottom padding is all that is left to add.
    c.glass.setBottom(y + m_look.pad);
    c.height = int(std::ceil(c.glass.height()));
    return c;
}

int NoticeRows::height(const QModelIndex& index, int width) const
{
    const NoticeRow& row = m_model.row(index.row());
    const int gap = index.row() == 0 ? 0 : m_look.gap;
    // A card 150 high takes 150 as the first row and 162 in a later one.
    return gap + layout(row, QRect(0, 0, width, 0)).height;
}

QColor NoticeRows::dotColor(const NoticeRow& row)
{
    const QuibPalette& p = QuibTheme::shared().palette();
    return row.warn ? p.orange : p.brand;
}

void NoticeRows::paint(QPainter& p, const QRect& rect, const QModelIndex& index, State state) const
{
    const NoticeRow& row = m_model.row(index.row());
    const int gap = index.row() == 0 ? 0 : m_look.gap;
    const QRect cardRect = rect.adjusted(0, gap, 0, 0);
    const Card c = layout(row, cardRect);
    const QuibPalette& palette = QuibTheme::shared().palette();
    p.setRenderHint(QPainter::Antialiasing);

    QuibGlass glass;
    if (row.warn) {
        QColor tint = palette.orange;
        tint.setAlphaF(float(m_look.warnTint));
        glass.tint = tint;
    }
    // Null when the painter draws on something other than a widget, such as a pixmap.
    const auto* canvas = dynamic_cast<const QWidget*>(p.device());
    quibGlassEffect(p, canvas,
                    quibRoundedRect(QRectF(cardRect).adjusted(0.5, 0.5, -0.5, -0.5), m_look.radius), glass);

    if (c.dot) {
        p.setPen(Qt::NoPen);
        p.setBrush(dotColor(row));
        p.drawEllipse(*c.dot);
    }
    p.setPen(row.readTab ? palette.hint : palette.text);
    // The title was already wrapped by layout(); its lines are placed relative to this point and
    // take the painter's current pen.
    c.title->draw(&p, c.titleRect.topLeft());
    if (!c.date.isEmpty()) {
        p.setFont(QuibFont::caption());
        p.setPen(palette.hint);
        p.drawText(c.dateRect, Qt::AlignRight | Qt::AlignTop, c.date);
    }
    if (c.text) {
        p.setPen(palette.hint);
        c.text->draw(&p, c.textRect.topLeft());
    }
    // A button held down fades as a plain button does.
    const auto held = [&](const QString& action) {
        // Sets the opacity for whatever is drawn next, so it has to be called right before each
        // button; a button that is not held puts it back to 1.
        p.setOpacity(state.pressed == action ? QuibPlainButtonLook().pressedOpacity : 1.0);
    };
    if (c.link) {
        held(NoticesModel::linkAction(row));
        QuibButtonLabel{NoticesModel::linkText(), {}}.paint(p, *c.link, QuibFont::subheadline(QFont::Medium),
                                                            palette.brand, 1);
    }
    held(NoticesModel::moveAction(row));
    moveLabel(row).paint(p, c.move, moveFont(row), row.readTab ? palette.text : palette.hint, 1);
    // Otherwise a held move button would leave later drawing with this painter faded.
    p.setOpacity(1.0);
}

QString NoticeRows::actionAt(const QModelIndex& index, const QRect& rect, const QPoint& pos) const
{
    const NoticeRow& row = m_model.row(index.row());
    const int gap = index.row() == 0 ? 0 : m_look.gap;
    const Card c = layout(row, rect.adjusted(0, gap, 0, 0));
    // The move button is tested first, so it wins where a link cut short by it shares its edge.
    if (c.move.contains(pos))
        return NoticesModel::moveAction(row);
    if (c.link && c.link->contains(pos))
        return NoticesModel::linkAction(row);
    // The card itself does nothing when clicked; it only becomes the current row.
    return {};
}
