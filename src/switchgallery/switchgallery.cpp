/*
 * Builds a scrolling column of style cards and keeps their check marks, demo switches and colours
 * in step with the stored preference and the palette. A click on a card's button only writes the
 * preference; the change signal of the defaults then leads to refreshChosen(), so a change made
 * elsewhere arrives by the same path. The demos run apart from that: their on or off state lives
 * in m_demoOn, and refreshDemo() hands the control a new state whose action flips the entry. A
 * card must be in m_cards before its demo is refreshed, because the control is looked up through
 * it.
 */
#include "switchgallery.h"

#include "core/l10n.h"
#include "design/controls/glyphview.h"
#include "design/controls/quibbackbutton.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "platform/haptics.h"
#include "platform/userdefaults.h"
#include "screen/quibscreen.h"
#include "screen/scrollpage.h"
#include "switches/powercontrol.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QScrollArea>

#include <cmath>

namespace {
// "Выбрать": glass on the card's glass barely shows, so the capsule is outlined in the
// brand colour.
class OutlinedGlassButton final : public QuibGlassButton
{
public:
    OutlinedGlassButton(const QString& text, double width, double alpha)
        : QuibGlassButton(text), m_width(width), m_alpha(alpha)
    {
    }

protected:
    void paintContent(QPainter& painter) override
    {
        QColor edge = QuibTheme::shared().palette().brand;
        edge.setAlphaF(float(m_alpha));
        // A pen is centred on its path, so half its width would fall outside the widget and be cut
        // off. With a width of 1.5 the inset is 1.25, which leaves half a pixel free for the
        // smoothed edge.
        const double inset = m_width / 2 + 0.5;
        painter.setPen(QPen(edge, m_width));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(quibCapsule(QRectF(rect()).adjusted(inset, inset, -inset, -inset)));
        // The base content comes last, so the label lies over the outline.
        QuibGlassButton::paintContent(painter);
    }

private:
    double m_width, m_alpha;
};

// The accent is copied from the palette at this moment. A state built before a palette change
// keeps the old colour until refreshDemo() builds another.
SwitchState demoState(bool on, std::function<void()> action)
{
    const QuibPalette& pal = QuibTheme::shared().palette();
    return SwitchState{on, false, on ? pal.brand : pal.orange, std::move(action)};
}
} // namespace

SwitchCard::SwitchCard(SwitchStyle style, const SwitchGalleryLook& look, QWidget* parent)
    : QWidget(parent), m_style(style), m_look(look)
{
    setAttribute(Qt::WA_TranslucentBackground);
    QuibTheme::follow(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(look.cardPad, look.cardPad, look.cardPad, look.cardPad);
    column->setSpacing(look.cardSpacing);

    auto* header = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(look.headerGap);
    auto* title =
        new QuibTextLabel(L(SwitchStyles::title(style)), QuibFont::headline(), QuibTextLabel::textRole);
    title->setWordWrap(true);
    auto* description =
        new QuibTextLabel(L(SwitchStyles::description(style)), QuibFont::caption(), QuibTextLabel::hintRole);
    description->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(description);
    header->addLayout(texts, 1);

    auto* choose =
        new OutlinedGlassButton(L(QStringLiteral("Выбрать")), look.chooseOutline, look.chooseOutlineAlpha);
    // The texts wrap beside it; the button keeps its one line.
    choose->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Every card has this button and a demo: the reader hears which style they belong to.
    choose->setAccessibleName(L(QStringLiteral("Выбрать")) + u' ' + L(SwitchStyles::title(style)));
    setAccessibleName(L(SwitchStyles::title(style)));
    connect(choose, &QAbstractButton::clicked, this, &SwitchCard::chooseClicked);
    m_parts.choose = choose;
    auto* check =
        new GlyphView(QStringLiteral("checkmark.circle.fill"), QFontMetricsF(QuibFont::title2()).height());
    check->setAccessibleName(L(QStringLiteral("Выбран")));
    check->setColor(QuibTheme::shared().palette().brand);
    // The glyph is the context object, so Qt drops the connection when it is destroyed and the
    // captured pointer is not used afterwards.
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, check,
            [check] { check->setColor(QuibTheme::shared().palette().brand); });
    m_parts.check = check;
    header->addWidget(choose, 0, Qt::AlignVCenter);
    header->addWidget(check, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // The empty action is a placeholder: the gallery's refreshDemo() replaces the whole state once
    // the card is registered.
    m_parts.demo = new PowerControl(style, demoState(false, {}));
    m_parts.demo->setZoom(look.demoZoom);
    // Read after the usual zoom is set and before any resize shrinks the demo. resizeEvent()
    // scales from this width, so taking it later would scale an already reduced size again.
    m_demoWidth = m_parts.demo->sizeHint().width();
    m_parts.demo->setAccessibleName(L(QStringLiteral("Защита")) + QStringLiteral(", ") +
                                    L(SwitchStyles::title(style)));
    const bool flat = style == SwitchStyle::classic || style == SwitchStyle::slider;
    m_parts.demo->setFixedHeight(flat ? look.shortDemo : look.tallDemo);
    m_parts.demo->setMinimumWidth(0);
    // The width follows the card while the height stays fixed, so resizeEvent() fits the zoom to
    // the width alone.
    m_parts.demo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(m_parts.demo);
    // Needs both the button and the check mark to exist, since it shows one and hides the other.
    setChosen(false);
}

void SwitchCard::setChosen(bool chosen)
{
    m_chosen = chosen;
    m_parts.choose->setVisible(!chosen);
    m_parts.check->setVisible(chosen);
    update();
}

void SwitchCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A narrow window shows the whole demo, smaller, rather than its middle.
    const double room = width() - 2.0 * m_look.cardPad;
    double zoom = m_look.demoZoom;
    // Rounded down to a whole step so that the demo still fits. For a demo 250 wide and a room of
    // 200, 0.8 * 200 / 250 is 0.64, or 12.8 steps of 0.05, which becomes 12 steps and a zoom of
    // 0.6.
    if (m_demoWidth > 0 && room < m_demoWidth)
        zoom = std::floor(m_look.demoZoom * room / m_demoWidth / m_look.demoZoomStep) * m_look.demoZoomStep;
    // In a very narrow card the rounding gives zero, or less when the padding exceeds the width;
    // one step is the smallest zoom used.
    m_parts.demo->setZoom(std::max(zoom, m_look.demoZoomStep));
}

void SwitchCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QuibGlass glass;
    // The tint is worked out at each paint from m_chosen and the current palette, which is why
    // setChosen() ends with update().
    if (m_chosen) {
        QColor tint = QuibTheme::shared().palette().brand;
        tint.setAlphaF(float(m_look.tint));
        glass.tint = tint;
    }
    quibGlassEffect(p, this, quibRoundedRect(QRectF(rect()), m_look.cardRadius), glass);
}

SwitchGallery::SwitchGallery(AppModel& model, QWidget* parent) : QWidget(parent)
{
    setWindowTitle(L(QStringLiteral("Выключатель")));
    m_inner = new QWidget;
    auto* innerColumn = new QVBoxLayout(m_inner);
    innerColumn->setContentsMargins(0, 0, 0, 0);
    innerColumn->setSpacing(0);
    auto* title = new QuibTextLabel(windowTitle(), QuibFont::headline(), QuibTextLabel::textRole);
    title->setAlignment(Qt::AlignCenter);
    innerColumn->addWidget(title);

    auto* scroll = screenScroll();
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* page = new ScrollPage;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(m_look.pad, m_look.pad, m_look.pad, m_look.pad + m_look.extraBottom);
    column->setSpacing(m_look.spacing);
    for (SwitchStyle style : SwitchStyles::allCases()) {
        auto* card = new SwitchCard(style, m_look);
        card->setObjectName(SwitchStyles::rawValue(style));
        connect(card, &SwitchCard::chooseClicked, this, [this, style] { choose(style); });
        // Must come before refreshDemo() below, which finds the control through this hash and uses
        // the pointer without a null check.
        m_cards.insert(style, card);
        column->addWidget(card);
        refreshDemo(style);
    }
    column->addStretch(1);
    scroll->setWidget(page);
    innerColumn->addWidget(scroll, 1);

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->addWidget(quibScreen(m_inner, model));

    connect(&UserDefaults::standard(), &UserDefaults::changed, this, [this](const QString& key) {
        if (Prefs::switchStyle.is(key))
            refreshChosen();
    });
    // The demo states hold a copied accent colour, so they are built again for the new palette;
    // the on or off values in m_demoOn are kept.
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, [this] {
        for (SwitchStyle style : SwitchStyles::allCases())
            refreshDemo(style);
    });
    // Set before the first refresh, so that opening the screen does not count as a change of
    // choice and asks for no haptic.
    m_lastChosen = chosen();
    refreshChosen();
}

void SwitchGallery::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A back bar given to this screen belongs on the backdrop, above the title.
    auto* frame = static_cast<QVBoxLayout*>(layout());
    // Moves the bar from the outer layout into the inner column. Removing an item shifts the
    // indexes, so the loop stops right there; on later shows the bar is no longer in the outer
    // layout and nothing is moved.
    for (int i = 0; i < frame->count(); ++i) {
        if (auto* bar = qobject_cast<QuibBackBar*>(frame->itemAt(i)->widget())) {
            frame->removeWidget(bar);
            static_cast<QVBoxLayout*>(m_inner->layout())->insertWidget(0, bar);
            break;
        }
    }
}

QString SwitchGallery::chosen() const
{
    return Prefs::switchStyle.value();
}

SwitchCard* SwitchGallery::card(SwitchStyle style) const
{
    return m_cards.value(style);
}

PowerControl* SwitchGallery::demo(SwitchStyle style) const
{
    SwitchCard* c = card(style);
    return c ? c->parts().demo : nullptr;
}

void SwitchGallery::choose(SwitchStyle style)
{
    // Only stores the choice. The cards change when the defaults report the key, through the
    // handler connected in the constructor.
    Prefs::switchStyle.set(SwitchStyles::rawValue(style));
}

void SwitchGallery::refreshChosen()
{
    const QString now = chosen();
    // Compared as text: a stored value that matches no style leaves every card with its button and
    // no check mark.
    for (SwitchCard* c : std::as_const(m_cards))
        c->setChosen(SwitchStyles::rawValue(c->style()) == now);
    // The haptic is asked for only when the text really differs, so a repeated notification with
    // the same value stays silent.
    if (now != m_lastChosen) {
        m_lastChosen = now;
        Haptics::shared().request(Haptics::Kind::selection);
    }
}

// The style must already have a card. The action captures the value shown now: a demo that is off
// gets an action that stores true and calls this method again, which builds the on state with an
// action that stores false. The stored preference is not touched.
void SwitchGallery::refreshDemo(SwitchStyle style)
{
    const bool on = demoOn(style);
    demo(style)->setState(demoState(on, [this, style, on] {
        m_demoOn.insert(style, !on);
        refreshDemo(style);
    }));
}
