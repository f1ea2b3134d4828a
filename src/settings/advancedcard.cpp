/*
 * Keeps the card's title, spoken name and chevron in step with one open flag. The constructor lays
 * out icon, texts and chevron on a glass surface and makes that the button's content; setOpen then
 * swaps the title and sends the chevron's turn to 0 or 1, each step of which repaints it. A click
 * does not change the flag here: only setOpen does.
 */
#include "advancedcard.h"

#include "platform/accessibility.h"

#include "core/l10n.h"
#include "design/controls/quibglasssurface.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/kit/settingsicon.h"
#include "design/kit/settingstexts.h"
#include "design/motion/quibanimatedvalue.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
const QString closedTitle = QStringLiteral("Расширенные настройки");
const QString openTitle = QStringLiteral("Скрыть расширенные настройки");

// The trailing chevron: "chevron.down", turned half a turn while open.
class Chevron final : public QWidget
{
public:
    explicit Chevron(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(16, 16);
        // Clicks on the arrow go to the button beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, qOverload<>(&QWidget::update));
        turn.setCallback([this] { update(); });
    }
    // 0 points down, 1 up.
    QuibAnimatedValue turn{0.0};

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect()).center();
        // Rotation works about the origin, so the origin moves to the centre and back; a turn of
        // 0.5 is drawn at 90 degrees.
        p.translate(c);
        p.rotate(180.0 * turn.value());
        p.translate(-c);
        // Caption size, semibold.
        QuibGlyph(QStringLiteral("chevron.down"), 12)
            .paint(p, QRectF(rect()), QuibTheme::shared().palette().hint);
    }
};
} // namespace

AdvancedCard::AdvancedCard(QWidget* parent)
    : QuibPlainButton(QString(), parent), m_card(new QuibGlassSurface(m_look.cardRadius)),
      m_texts(new SettingsTexts(closedTitle, QStringLiteral("Протоколы, DNS, свои серверы"), m_card)),
      m_chevron(new Chevron(m_card))
{
    auto* row = new QHBoxLayout(m_card);
    row->setContentsMargins(m_look.side, m_look.rowPadY + m_look.cardPadY, m_look.side,
                            m_look.rowPadY + m_look.cardPadY);
    row->setSpacing(m_look.gap);
    row->addWidget(new SettingsIcon(QStringLiteral("slider.horizontal.3"), true, m_card));
    row->addWidget(m_texts, 1);
    row->addWidget(m_chevron);
    Accessibility::hide(m_chevron);
    setContent(m_card);
    setAccessibleName(L(closedTitle));
    // One button: its title (which follows the open state) and the subtitle.
    Accessibility::Description a11y;
    a11y.role = QAccessible::Button;
    // A function, not a fixed string, so the name is read from the label as it stands.
    a11y.name = [this] { return titleText(); };
    a11y.description = [this] { return m_texts->subtitleText(); };
    a11y.combined = true;
    Accessibility::describe(this, a11y);
}

void AdvancedCard::setOpen(bool open, const std::optional<QuibTiming>& timing)
{
    // A repeated call with the same state ends here, so a turn under way is neither restarted nor
    // cut short by a jump.
    if (open == m_open)
        return;
    m_open = open;
    m_texts->title()->setText(L(open ? openTitle : closedTitle));
    // Read back from the label, so the label must be set first.
    setAccessibleName(m_texts->title()->text());
    // The cast holds because the constructor puts a Chevron here and nothing replaces it; the
    // header knows it only as a QWidget, since its type is local to this source.
    QuibAnimatedValue& turn = static_cast<Chevron*>(m_chevron)->turn;
    if (timing)
        turn.animateTo(open ? 1.0 : 0.0, *timing);
    else
        turn.jumpTo(open ? 1.0 : 0.0);
}

double AdvancedCard::chevronTurn() const
{
    return static_cast<Chevron*>(m_chevron)->turn.value();
}

QString AdvancedCard::titleText() const
{
    return m_texts->title()->text();
}
