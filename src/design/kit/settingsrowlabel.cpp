/*
 * Lays out an icon and texts, and paints an optional chevron in a margin reserved for it. The
 * constructor and the paint code take the chevron from the same helper, so the reserved width
 * matches what is drawn.
 */
#include "settingsrowlabel.h"

#include "design/controls/quibfont.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibtheme.h"
#include "design/kit/settingsicon.h"
#include "design/kit/settingstexts.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace {
QuibGlyph chevronGlyph()
{
    // The size follows the caption font: 9 points gives a glyph size of 12.
    return QuibGlyph(QStringLiteral("chevron.right"), QuibFont::caption(QFont::DemiBold).pointSizeF() / 0.75);
}
} // namespace

SettingsRowLabel::SettingsRowLabel(const QString& title, const QString& subtitle, const QString& icon,
                                   bool chevron, QWidget* parent)
    : QWidget(parent), m_chevron(chevron)
{
    auto* row = new QHBoxLayout(this);
    // A glyph 6.4 wide reserves 7 + 12 = 19, making the right margin 33. The chevron is painted
    // from width - 20.4 to width - 14, so the texts stop at least one gap before it.
    const int chevronSpace = chevron ? int(std::ceil(chevronGlyph().naturalSize().width())) + m_look.gap : 0;
    row->setContentsMargins(m_look.side, m_look.rowPadY, m_look.side + chevronSpace, m_look.rowPadY);
    row->setSpacing(m_look.gap);
    m_icon = new SettingsIcon(icon, true);
    m_texts = new SettingsTexts(title, subtitle);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_texts, 1);
    QuibTheme::follow(this);
}

void SettingsRowLabel::paintEvent(QPaintEvent*)
{
    if (!m_chevron)
        return;
    // The chevron is drawn, not a child: it is decoration, not something to read out.
    const QuibGlyph glyph = chevronGlyph();
    const QSizeF gs = glyph.naturalSize();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    glyph.paint(
        p, QRectF(width() - m_look.side - gs.width(), (height() - gs.height()) / 2, gs.width(), gs.height()),
        QuibTheme::shared().palette().hint);
}
