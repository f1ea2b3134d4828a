/*
 * Lays out and paints a wrapped name with a single state line below it. Measuring and painting
 * share the same two fonts, the same wrapping and the same spacing, so the height reported for a
 * width matches what is drawn at that width. A change to one side has to be made in the other too.
 */
#include "owncardtexts.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibtheme.h"
#include "ownserver.h"
#include "screen/screenparts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
QFont nameFont()
{
    return QuibFont::body(QFont::Medium);
}
QFont stateFont()
{
    return QuibFont::caption();
}
} // namespace

OwnCardTexts::OwnCardTexts(int nameLines, QWidget* parent) : QWidget(parent), m_maxLines(nameLines)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QuibTheme::follow(this);
}

// The raw state is kept, not its text: the words and the colour are both derived from it when
// needed.
void OwnCardTexts::setTexts(const QString& name, const QString& state)
{
    if (name == m_name && state == m_state)
        return;
    m_name = name;
    m_state = state;
    updateGeometry();
    update();
}

QString OwnCardTexts::stateText() const
{
    return L(ownStateText(m_state));
}

QStringList OwnCardTexts::nameLines(double width) const
{
    return wrapElided(m_name, nameFont(), width, m_maxLines);
}

int OwnCardTexts::heightForWidth(int width) const
{
    // The state text is not part of the key, since it takes one line whatever it says.
    return m_heights.height({m_name, nameFont(), stateFont()}, width, [this](int w) {
        // An empty name still takes the height of one line. With name lines of 20 and a state line
        // of 15, a two-line name gives 40 + 2 + 15 = 57.
        const double name = QFontMetricsF(nameFont()).height() * std::max<qsizetype>(1, nameLines(w).size());
        return int(std::ceil(name + m_spacing + QFontMetricsF(stateFont()).height()));
    });
}

QSize OwnCardTexts::sizeHint() const
{
    const double width = std::max(QFontMetricsF(nameFont()).horizontalAdvance(m_name),
                                  QFontMetricsF(stateFont()).horizontalAdvance(stateText()));
    // A long name asks for at most 320 and wraps from there; the height is taken for that capped
    // width.
    const int w = int(std::ceil(std::min(width, 320.0)));
    return {w, heightForWidth(w)};
}

// Lets a layout squeeze the texts down to a width of 40, with the height that the wrapped name
// needs there.
QSize OwnCardTexts::minimumSizeHint() const
{
    return {40, heightForWidth(40)};
}

void OwnCardTexts::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QuibPalette& palette = QuibTheme::shared().palette();
    const QStringList lines = nameLines(width());
    const double nameLine = QFontMetricsF(nameFont()).height();
    const double total =
        nameLine * std::max<qsizetype>(1, lines.size()) + m_spacing + QFontMetricsF(stateFont()).height();
    // Centres the block: 57 of text in a height of 70 starts at 6.5. When there is too little room
    // it starts at the top, so the name stays visible and the overflow is at the bottom.
    double y = std::max(0.0, (height() - total) / 2);
    p.setFont(nameFont());
    p.setPen(palette.text);
    for (const QString& line : lines) {
        p.drawText(QRectF(0, y, width(), nameLine), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += nameLine;
    }
    y += m_spacing;
    p.setFont(stateFont());
    p.setPen(ownStateColor(m_state));
    p.drawText(QRectF(0, y, width(), QFontMetricsF(stateFont()).height()), Qt::AlignLeft | Qt::AlignVCenter,
               stateText());
}
