/*
 * Builds a glass card from an antenna disc, two titles, an explanation and a quota line. The texts
 * are set once; afterwards only the quota changes, through setQuota(), which hides the line when
 * there is no positive limit. The line exists from the start, so quotaLine() goes by its
 * visibility, not by its pointer. restyle() sets the orange tint again for each palette, and
 * paintEvent() draws the border over the glass.
 */
#include "specialmodecard.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "quotaline.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// The orange disc with the antenna.
class AntennaDisc final : public QWidget
{
public:
    AntennaDisc(int side, int glyph, QWidget* parent) : QWidget(parent), m_glyph(glyph)
    {
        setFixedSize(side, side);
        QuibTheme::follow(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QuibTheme::shared().palette().orange);
        p.drawEllipse(QRectF(rect()));
        // Centres the glyph: 20 in a disc of 38 leaves 9 on each side. Halving as a double keeps
        // an odd size centred too.
        const QRectF r(QRectF(rect()).center() - QPointF(m_glyph / 2.0, m_glyph / 2.0),
                       QSizeF(m_glyph, m_glyph));
        QuibGlyph(QStringLiteral("antenna.radiowaves.left.and.right"), m_glyph).paint(p, r, Qt::white);
    }

private:
    int m_glyph;
};
} // namespace

SpecialModeCard::SpecialModeCard(std::optional<SpecialQuota> quota, QWidget* parent)
    : QuibGlassSurface(22, {}, parent), m_quota(std::move(quota))
{
    // The base class is built before m_look exists, so it gets a literal radius first and the
    // look's value here.
    setCornerRadius(m_look.radius);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(m_look.pad, m_look.pad, m_look.pad, m_look.pad);
    column->setSpacing(m_look.spacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(m_look.spacing);
    header->addWidget(new AntennaDisc(m_look.disc, m_look.glyph, this));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(m_look.textSpacing);
    titles->addWidget(new QuibTextLabel(L(QStringLiteral("Особый режим")), QuibFont::headline(),
                                        [](const QuibPalette& p) { return p.text; }));
    titles->addWidget(new QuibTextLabel(L(QStringLiteral("Оператор пропускает не всё")), QuibFont::caption(),
                                        [](const QuibPalette& p) { return p.orange; }));
    header->addLayout(titles);
    header->addStretch(1);
    column->addLayout(header);

    auto* about = new QuibTextLabel(
        L(QStringLiteral(
            "QUIB держит связь сам: сайты и мессенджеры работают, тяжёлое видео может не открываться.")),
        QuibFont::footnote(), [](const QuibPalette& p) { return p.hint; });
    about->setWordWrap(true);
    column->addWidget(about);

    // An empty quota only fills the place; the setQuota() call at the end hides the line if there
    // is no real one.
    m_line = new QuotaLine(m_quota.value_or(SpecialQuota{}), this);
    column->addWidget(m_line);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, &SpecialModeCard::restyle);
    restyle();
    setQuota(m_quota);
}

void SpecialModeCard::setQuota(const std::optional<SpecialQuota>& quota)
{
    m_quota = quota;
    // A limit of zero or less counts as no quota. The hidden line keeps its old figures, and new
    // ones are set before it shows again.
    const bool shown = quota && quota->limitBytes > 0;
    if (shown)
        m_line->setQuota(*quota);
    m_line->setVisible(shown);
}

QuotaLine* SpecialModeCard::quotaLine() const
{
    // Asks whether the line would show if the card did, so the answer is right even before the
    // card is on screen, when isVisible() would be false.
    return m_line->isVisibleTo(this) ? m_line : nullptr;
}

void SpecialModeCard::restyle()
{
    QColor tint = QuibTheme::shared().palette().orange;
    tint.setAlphaF(float(m_look.tintOpacity));
    setGlass(QuibGlass{tint, false});
}

void SpecialModeCard::paintEvent(QPaintEvent* event)
{
    // The glass goes first, or it would cover the border.
    QuibGlassSurface::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor edge = QuibTheme::shared().palette().orange;
    edge.setAlphaF(float(m_look.borderOpacity));
    p.setPen(QPen(edge, m_look.border));
    p.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the path moves in by half the border: with a width of 1 it
    // is inset by 0.5 and its radius drops from 22 to 21.5.
    const double in = m_look.border / 2;
    const QRectF r = QRectF(rect()).adjusted(in, in, -in, -in);
    p.drawRoundedRect(r, m_look.radius - in, m_look.radius - in);
}
