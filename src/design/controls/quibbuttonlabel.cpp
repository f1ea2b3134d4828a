/*
 * Measures and paints a glyph and text as one centred block. Both paths go through glyphSize and
 * lines, so a button sized by measure breaks its text the same way in paint when given the same
 * width and line limit. Measurements are kept in a bounded store shared by all labels, while paint
 * computes its lines each time.
 */
#include "quibbuttonlabel.h"

#include "design/controls/quibglyph.h"
#include "platform/keptvalues.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <limits>

double QuibButtonLabel::glyphSize(const QFont& font) const
{
    // A fallback glyph is drawn at 0.83 of its size: this puts it at the text's line height.
    return QFontMetricsF(font).height() / 0.83;
}

QStringList QuibButtonLabel::lines(const QFont& font, int maxLines, double maxWidth) const
{
    if (text.isEmpty())
        return {};
    const QFontMetricsF fm(font);
    // A width of zero or less means no limit, so the text comes back whole on one line whatever
    // maxLines says.
    if (maxLines <= 1 || maxWidth <= 0.0)
        return {maxWidth > 0.0 ? fm.elidedText(text, Qt::ElideRight, maxWidth) : text};
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList out;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(maxWidth);
        // With maxLines 2, the first pass appends a wrapped line and the second lands here, taking
        // all the remaining text from its start.
        if (out.size() == maxLines - 1) {
            // The last allowed line takes the rest of the text, cut to fit.
            out << fm.elidedText(text.mid(line.textStart()), Qt::ElideRight, maxWidth);
            break;
        }
        // Wrapping leaves the separating space at the end of a line; trimming it keeps the line's
        // width and centring true.
        out << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
}

namespace {
// What a measure depends on. Layout passes ask the same buttons for their size again and
// again (every width a scroll area tries, minimum and preferred), and each answer shapes
// the text anew: answers are kept, a bounded number of them, for the GUI thread.
struct MeasureKey
{
    // Every input of measureAnew belongs here: one left out would let a label receive the size
    // kept for another.
    QString text, symbol;
    QFont font;
    int maxLines;
    double maxWidth;
    bool operator==(const MeasureKey&) const = default;
};

size_t qHash(const MeasureKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.text, k.symbol, k.font, k.maxLines, k.maxWidth);
}
} // namespace

QSizeF QuibButtonLabel::measure(const QFont& font, int maxLines, double maxWidth) const
{
    static KeptValues<MeasureKey, QSizeF> kept(256);
    return kept.get(MeasureKey{text, symbol, font, maxLines, maxWidth},
                    [&] { return measureAnew(font, maxLines, maxWidth); });
}

QSizeF QuibButtonLabel::measureAnew(const QFont& font, int maxLines, double maxWidth) const
{
    const QFontMetricsF fm(font);
    double glyphW = 0.0;
    if (!symbol.isEmpty())
        glyphW =
            QuibGlyph(symbol, glyphSize(font)).naturalSize().width() + (text.isEmpty() ? 0.0 : symbolGap);
    const double textRoom = maxWidth > 0.0 ? maxWidth - glyphW : std::numeric_limits<double>::max();
    // The glyph and its gap come off the text's room first: of 100, a glyph part of 26 leaves 74.
    // An unlimited width is passed on as 0, which lines reads as no limit.
    const QStringList ls = lines(font, maxLines, maxWidth > 0.0 ? textRoom : 0.0);
    double w = 0.0;
    for (const QString& l : ls)
        w = std::max(w, fm.horizontalAdvance(l));
    // Glyph and text stand side by side, so the taller decides: two lines spaced 17 give 34
    // against a glyph of 20.
    const double h = std::max(double(ls.size()) * fm.lineSpacing(), symbol.isEmpty() ? 0.0 : glyphSize(font));
    // The font's height is the floor, so a label with neither text nor glyph still measures one
    // line high.
    return {glyphW + w, std::max(h, fm.height())};
}

void QuibButtonLabel::paint(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& color,
                            int maxLines) const
{
    const QFontMetricsF fm(font);
    const double gs = glyphSize(font);
    double glyphW = 0.0;
    if (!symbol.isEmpty())
        glyphW = QuibGlyph(symbol, gs).naturalSize().width() + (text.isEmpty() ? 0.0 : symbolGap);
    const QStringList ls = lines(font, maxLines, rect.width() - glyphW);
    // The widest line sets the block's width; shorter lines are centred within it.
    double textW = 0.0;
    for (const QString& l : ls)
        textW = std::max(textW, fm.horizontalAdvance(l));
    // Around a centre of 100, a glyph part of 26 and text of 54 start at 60, which puts the text
    // at 86.
    const double left = rect.center().x() - (glyphW + textW) / 2.0;
    if (!symbol.isEmpty()) {
        const QuibGlyph g(symbol, gs);
        const double w = g.naturalSize().width();
        g.paint(painter, QRectF(left, rect.center().y() - gs / 2.0, w, gs), color);
    }
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    const double blockH = double(ls.size()) * fm.lineSpacing();
    double y = rect.center().y() - blockH / 2.0;
    for (const QString& l : ls) {
        painter.drawText(QRectF(left + glyphW, y, textW, fm.lineSpacing()),
                         Qt::AlignHCenter | Qt::AlignVCenter, l);
        y += fm.lineSpacing();
    }
    painter.restore();
}
