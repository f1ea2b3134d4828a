/*
 * Lays out the home screen and keeps it in step with the app model. The constructor builds a fixed
 * toolbar and a scrolling column of power control, status area, game-mode chip and cards, then
 * runs refresh(), which five model signals call again later. refresh() derives what it shows from
 * the model's current state, so it doesn't matter which signal came or in what order. Presses go
 * the other way, through power() and the button handlers into the model. The power control sits
 * outside the layout and is placed by hand over an empty slot that the column sizes.
 */
#include "homeview.h"

#include "core/l10n.h"
#include "design/backdrop/logo.h"
#include "design/controls/glyphline.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassgroup.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/controls/systemcolors.h"
#include "design/kit/focushold.h"
#include "design/kit/focusscope.h"
#include "design/motion/litegraphics.h"
#include "design/motion/quibmotion.h"
#include "design/motion/quibswap.h"
#include "design/motion/quibtransition.h"
#include "design/motion/revealslot.h"
#include "home/crashbanner.h"
#include "home/gamemodechip.h"
#include "home/noticesbell.h"
#include "model/appmodel.h"
#include "own/ownserverssection.h"
#include "own/ownstore.h"
#include "pingtop.h"
#include "platform/accessibility.h"
#include "platform/announcer.h"
#include "platform/haptics.h"
#include "platform/preferences.h"
#include "pqtriesview.h"
#include "screen/scrollpage.h"
#include "screen/speedbutton.h"
#include "servercard.h"
#include "specialmodecard.h"
#include "speedpanel.h"
#include "statuspill.h"
#include "switches/powercontrol.h"

#include <QEvent>
#include <QHBoxLayout>

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>

namespace {
// The panel leaves by the same lift it came in with, so both ends of the transition mirror each
// other. With lite graphics a plain fade replaces the scaling.
QuibTransition speedTransition(bool lite, double scale)
{
    if (lite)
        return QuibTransition::fade();
    QuibTransition t;
    t.insertedFrom = QuibLift{scale, 0.0, 0.0, 0.0};
    t.removedTo = t.insertedFrom;
    return t;
}
} // namespace

// m_lastPhase starts at the model's present phase, so a screen opened with the tunnel already on
// doesn't ask for the success haptic in its first refresh().
HomeView::HomeView(AppModel& model, std::function<void()> openServers, QWidget* parent)
    : QWidget(parent), m_model(model), m_openServers(std::move(openServers)), m_lastPhase(int(model.phase()))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    buildToolbar(outer);

    m_scroll = screenScroll(this);
    m_content = new ScrollPage;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, m_look.top, 0, m_look.bottom);
    column->setSpacing(m_look.spacing);

    // The control draws its glow and burst beyond its slot, so it lies over the column
    // behind the other blocks instead of inside the layout.
    m_powerSlot = new QWidget(m_content);
    m_powerSlot->setFixedHeight(m_look.powerHeight);
    // The slot only holds the place; clicks must fall through to the control below it.
    m_powerSlot->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The control isn't in the layout, so the filter is what tells it when the column moves or
    // resizes its slot.
    m_powerSlot->installEventFilter(this);
    column->addWidget(m_powerSlot);
    SwitchState state;
    state.on = model.looksUp();
    state.pending = pending();
    state.accent = quibAccent(model.looksUp());
    state.action = [this] { power(); };
    m_parts.power = new PowerControl(SwitchStyles::resolve(Prefs::switchStyle.stored()), state, m_content);
    m_parts.power->lower();
    followPowerStyle();

    column->addWidget(buildStatusArea());
    auto* chip = new GameModeChip(model, m_content);
    column->addWidget(chip);
    column->addWidget(buildCards());
    column->addStretch(1);
    m_scroll->setWidget(m_content);
    // Must come after setWidget(), which turns the background fill on for the widget it is given.
    m_content->setAutoFillBackground(false);
    outer->addWidget(m_scroll, 1);

    // One handler serves all five signals, and it may run several times for one change of the
    // model. Whatever is added to refresh() has to bear being repeated with nothing new.
    const auto changed = [this] { refresh(); };
    connect(&model, &AppModel::tunnelChanged, this, changed);
    connect(&model, &AppModel::statusChanged, this, changed);
    connect(&model, &AppModel::busyChanged, this, changed);
    connect(&model, &AppModel::messageChanged, this, changed);
    connect(&model, &AppModel::vpnChanged, this, changed);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, &HomeView::refreshPower);
    connect(&UserDefaults::standard(), &UserDefaults::changed, this, [this](const QString& key) {
        if (Prefs::switchStyle.is(key)) {
            m_parts.power->setStyle(SwitchStyles::resolve(Prefs::switchStyle.stored()));
            followPowerStyle();
        }
    });
    // Comes last because refresh() uses the blocks built above without null checks. It also brings
    // in what the model already holds at start, such as a message.
    refresh();
}

// A widget destroyed while showing no longer reaches this class's hideEvent() from the base
// destructor, so the model is told here that the home screen is gone.
HomeView::~HomeView()
{
    if (isVisible())
        m_model.setHomeVisible(false);
}

// The bar goes into the outer layout, above the scroll area, so it stays put while the page
// scrolls.
void HomeView::buildToolbar(QLayout* into)
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(m_look.toolbarPad + 4, m_look.toolbarPad, m_look.toolbarPad + 4,
                            m_look.toolbarPad);
    row->setSpacing(m_look.toolbarSpacing);
    row->addWidget(new Logo(m_look.logo, bar));
    row->addWidget(new QuibTextLabel(
        QStringLiteral("QUIB"), QuibFont::rounded(20, QFont::Bold),
        [](const QuibPalette& p) { return p.text; }, bar));
    row->addStretch(1);
    m_parts.bell = new NoticesBell(
        m_model, [this] { setShowNotices(true); }, bar);
    row->addWidget(m_parts.bell);
    into->addWidget(bar);
}

// The column's own spacing is zero: the title and pill are parted by a fixed gap, and the blocks
// after them bring theirs. A block that is out therefore leaves no empty strip behind.
QWidget* HomeView::buildStatusArea()
{
    auto* area = new QWidget(m_content);
    // The blocks that come and go carry the spacing before them, so it goes with them.
    const int gap = m_look.statusSpacing;
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const double pixels = m_look.titlePixels;
    m_title = new QuibSwap(
        [pixels](const QVariant& value) -> QWidget* {
            auto* label = new QuibTextLabel(QuibFont::roundedText(value.toString()),
                                            QuibFont::rounded(pixels, QFont::Bold),
                                            [](const QuibPalette& p) { return p.text; });
            label->setAlignment(Qt::AlignCenter);
            return label;
        },
        titleText(), area);
    // Seeded with the title on display, so the first refresh() sees no change unless the model has
    // moved on, and announces nothing.
    m_shownTitle = titleText();
    // The title reads once, though two labels cross-fade while it changes.
    Accessibility::Description title;
    title.role = QAccessible::StaticText;
    title.name = [this] { return m_shownTitle; };
    title.combined = true;
    Accessibility::describe(m_title, title);
    // The screen is named by its page and its state: a reader hears "Защита, Не защищено"
    // as the focus comes onto the screen, at start too, though the title takes no focus.
    Accessibility::Description screen;
    screen.role = QAccessible::Grouping;
    // The comma appears only between two non-empty parts. With a window title and a blank state
    // the name is the window title alone, and with no window title it is the state alone.
    screen.name = [this] {
        const QString state = m_shownTitle.trimmed();
        return windowTitle().isEmpty() || state.isEmpty() ? windowTitle() + state
                                                          : windowTitle() + QStringLiteral(", ") + state;
    };
    Accessibility::describe(this, screen);
    column->addWidget(m_title);
    column->addSpacing(gap);

    m_parts.pill = new StatusPill(m_model, area);
    column->addWidget(m_parts.pill, 0, Qt::AlignHCenter);

    // The blocks that come and go are built as they first come.
    m_pqOn = new RevealSlot(
        [] {
            return new GlyphLine(QStringLiteral("atom"), L(QStringLiteral("Квантовая защита включена")),
                                 QuibFont::caption(),
                                 [](const QuibPalette&) { return SystemColors::teal(); });
        },
        false, area);
    m_pqOff = new RevealSlot(
        [pad = m_look.sidePad] {
            auto* unavailable = new GlyphLine(
                QString(),
                L(QStringLiteral(
                    "Квантовая защита недоступна на этом сервере — связь зашифрована как обычно")),
                QuibFont::caption(), [](const QuibPalette& p) { return p.hint; });
            unavailable->setSidePadding(pad);
            return unavailable;
        },
        false, area);
    m_pqOn->setGaps(gap, 0);
    m_pqOff->setGaps(gap, 0);
    column->addWidget(m_pqOn);
    column->addWidget(m_pqOff);

    m_parts.pq = new PQTriesView(m_model, area);
    auto* pqBox = new QHBoxLayout;
    pqBox->setContentsMargins(m_look.sidePad, gap, m_look.sidePad, 0);
    pqBox->addWidget(m_parts.pq);
    column->addLayout(pqBox);

    m_messageLabel =
        new QuibTextLabel(QString(), QuibFont::callout(), [](const QuibPalette& p) { return p.orange; });
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setContentsMargins(m_look.sidePad, 0, m_look.sidePad, 0);
    m_parts.message = new RevealSlot(m_messageLabel, false, area);
    m_parts.message->setGaps(gap, 0);
    column->addWidget(m_parts.message);

    m_parts.findWorking = new QuibPlainButton(L(QStringLiteral("Найти рабочий сервер")));
    m_parts.findWorking->setSymbol(QStringLiteral("arrow.clockwise"));
    m_parts.findWorking->setFont(QuibFont::callout(QFont::DemiBold));
    m_parts.findWorking->setLabelColor(QuibTheme::shared().palette().brand);
    // A clicked handler is a plain function and cannot await the coroutine, so the task is handed
    // to detach().
    connect(m_parts.findWorking, &QAbstractButton::clicked, this,
            [this] { AppModel::detach(m_model.findWorking()); });
    m_parts.findSlot = new RevealSlot(m_parts.findWorking, false, area);
    m_parts.findSlot->setGaps(gap, 0);
    column->addWidget(m_parts.findSlot, 0, Qt::AlignHCenter);
    return area;
}

// The group has no spacing of its own. Blocks above the server card carry the gap below them and
// the speed test carries it above, so each gap lies between two visible cards. With the tunnel
// down that gives card, gap, speed test; with it up, speed panel, gap, card.
QWidget* HomeView::buildCards()
{
    auto* outer = new QWidget(m_content);
    auto* pad = new QHBoxLayout(outer);
    pad->setContentsMargins(m_look.sidePad, 0, m_look.sidePad, 0);
    // The cards that come and go carry the spacing next to them: when one leaves, the
    // rest glide up on the group's spring.
    const int gap = m_look.cardSpacing;
    auto* group = new QuibGlassGroup(QBoxLayout::TopToBottom, 0, outer);
    group->setMaximumWidth(m_look.maxWidth);
    pad->addWidget(group);

    m_parts.crash = new RevealSlot([this] { return new CrashBanner(m_model); }, false, group);
    m_parts.crash->setGaps(0, gap);
    CrashBanner::keepInView(m_parts.crash);
    group->addWidget(m_parts.crash);
    // Built at once, unlike the crash banner and the speed panel, because refresh() sets its quota
    // before the slot is asked to show it.
    m_specialCard = new SpecialModeCard(std::nullopt);
    m_parts.special = new RevealSlot(m_specialCard, false, group);
    m_parts.special->setGaps(0, gap);
    group->addWidget(m_parts.special);
    // Starts in the state the model is in, so a screen opened with the tunnel up has the panel in
    // place without a transition. The speed test below starts with the opposite value.
    m_parts.speed = new RevealSlot([this] { return new SpeedPanel(m_model); }, m_model.looksUp(), group);
    m_parts.speed->setGaps(0, gap);
    group->addWidget(m_parts.speed);
    auto* own = new OwnServersSection(m_model, group);
    own->setContentsMargins(0, 0, 0, gap); // only while it shows
    group->addWidget(own);

    m_parts.card = new ServerCard(m_model);
    m_parts.cardButton = new QuibPlainButton(QString(), group);
    // The whole card becomes the button's content, so a press on it opens the server list, and the
    // button takes its spoken name from the card's text.
    m_parts.cardButton->setContent(m_parts.card);
    Accessibility::Description card;
    card.name = [this] { return m_parts.card->accessibleText(); };
    card.combined = true;
    Accessibility::describe(m_parts.cardButton, card);
    // The baseline refresh() compares with, so a name change is reported only when the text really
    // differs.
    m_cardName = m_parts.card->accessibleText();
    connect(m_parts.cardButton, &QAbstractButton::clicked, this, [this] {
        // The callback may be empty, and calling an empty std::function throws.
        if (m_openServers)
            m_openServers();
    });
    group->addWidget(m_parts.cardButton);

    const auto speedTest = [this] {
        auto* test = new QWidget;
        auto* testColumn = new QVBoxLayout(test);
        testColumn->setContentsMargins(0, 0, 0, 0);
        testColumn->setSpacing(m_look.cardSpacing);
        auto* speedButton = new SpeedButton(m_model, test);
        FocusHold::keepNear(speedButton);
        speedButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        testColumn->addWidget(speedButton);
        testColumn->addWidget(new PingTop(m_model, test));
        return test;
    };
    m_parts.speedTest = new RevealSlot(speedTest, !m_model.looksUp(), group);
    m_parts.speedTest->setGaps(gap, 0);
    group->addWidget(m_parts.speedTest);
    // Own servers' cards are built after the cards under them: Tab follows the screen.
    const auto order = [group] {
        // Reads the group's box from top to bottom, so the Tab order follows the layout and a card
        // added to the group later needs no entry of its own here.
        QList<QWidget*> parts;
        for (int i = 0; i < group->box()->count(); ++i)
            parts << group->box()->itemAt(i)->widget();
        FocusScope::orderAs(parts);
    };
    order();
    connect(&OwnStore::shared(), &OwnStore::serversChanged, this, order);
    return outer;
}

// The signal goes out only on a real change, so a listener that sets the same value back doesn't
// start a loop.
void HomeView::setShowNotices(bool show)
{
    if (m_showNotices == show)
        return;
    m_showNotices = show;
    Q_EMIT showNoticesChanged(show);
}

// The phase alone doesn't cover every wait: a tunnel that is reasserting or disconnecting, or a
// model that is recovering, also counts, whatever the phase says.
bool HomeView::pending() const
{
    const auto phase = m_model.phase();
    return phase == AppModel::Phase::searching || phase == AppModel::Phase::connecting ||
           m_model.vpn() == VpnStatus::reasserting || m_model.vpn() == VpnStatus::disconnecting ||
           m_model.recovering();
}

// Narrower than pending(): only searching and connecting share the connecting title. While
// disconnecting, the control looks pending but the title still comes from the model.
QString HomeView::titleText() const
{
    const auto phase = m_model.phase();
    if (phase == AppModel::Phase::searching || phase == AppModel::Phase::connecting)
        return L(QStringLiteral("Подключаюсь…"));
    return L(m_model.stateTitle());
}

// Builds the whole state anew, action included, just as the constructor does for the first one. A
// field added to one place belongs in the other too.
void HomeView::refreshPower()
{
    SwitchState state;
    state.on = m_model.looksUp();
    state.pending = pending();
    state.accent = quibAccent(m_model.looksUp());
    state.action = [this] { power(); };
    m_parts.power->setState(state);
    // This button was given a colour rather than a function of the palette, so a palette change
    // reaches it only through here.
    m_parts.findWorking->setLabelColor(QuibTheme::shared().palette().brand);
}

// Brings each block in line with the model, animating what enters or leaves. The lite setting is
// read on each run, so a change to it applies from the next transition.
void HomeView::refresh()
{
    const bool lite = LiteGraphics::shared().value();
    const QuibTiming status = QuibTiming::spring(m_look.statusResponse, 1.0);
    const QuibTiming cards = QuibTiming::spring(m_look.cardsResponse, 1.0);
    const Status& s = m_model.status();

    const int phase = int(m_model.phase());
    // Only the step into the on phase counts. Going from connecting to on asks for the haptic
    // once; later runs find on equal to on and stay silent.
    if (phase != m_lastPhase && m_model.phase() == AppModel::Phase::on)
        Haptics::shared().request(Haptics::Kind::success);
    m_lastPhase = phase;
    refreshPower();

    m_title->setValue(titleText());
    if (titleText() != m_shownTitle) {
        // A screen reader hears the new state without leaving the control it is on. The
        // first state known, at start, is no change.
        const bool known = !m_shownTitle.trimmed().isEmpty();
        // Stored before the name changes are reported, because the accessible names of the title
        // and the screen are read from this field and would otherwise still give the old state.
        m_shownTitle = titleText();
        Accessibility::nameChanged(m_title);
        Accessibility::nameChanged(this);
        if (known)
            Announcer::shared().announce(m_shownTitle, m_title);
    }
    if (m_parts.card->accessibleText() != m_cardName) {
        m_cardName = m_parts.card->accessibleText();
        Accessibility::nameChanged(m_parts.cardButton);
    }
    const bool connected = m_model.vpn() == VpnStatus::connected;
    // The two lines exclude each other and need a connected tunnel. An absent postQuantum counts
    // as false, so with pqMode true the unavailable line shows; with both absent, neither does.
    const bool pqOn = connected && s.postQuantum.value_or(false);
    m_pqOn->setShown(pqOn, QuibTransition::fade(), QuibMotion::cardFade());
    m_pqOff->setShown(connected && !pqOn && s.pqMode.value_or(false), QuibTransition::fade(),
                      QuibMotion::cardFade());

    const auto& message = m_model.message();
    // The text is left alone when the message goes, so the label still has its words while it
    // fades out.
    if (message)
        m_messageLabel->setText(L(*message));
    m_parts.message->setShown(message.has_value(), QuibTransition::enterExit(lite, false), status);
    // The button accompanies a message and never stands alone: canFindWorking() without a message
    // keeps it out.
    m_parts.findSlot->setShown(message.has_value() && m_model.canFindWorking(),
                               QuibTransition::enterExit(lite, false), status);

    m_parts.crash->setShown(s.crashed.value_or(false), QuibTransition::enterExit(lite, true), cards);
    const bool special = s.whitelist.value_or(false) && m_model.looksUp();
    // Set before the card is shown, so it enters with the current quota. Once the condition ends
    // the last quota stays on the card while it leaves.
    if (special)
        m_specialCard->setQuota(s.special);
    m_parts.special->setShown(special, QuibTransition::enterExit(lite, true), cards);
    // This slot and the next take opposite values of looksUp(), so one enters as the other leaves,
    // both on the cards' spring.
    m_parts.speed->setShown(m_model.looksUp(), speedTransition(lite, m_look.speedScale), cards);
    m_parts.speedTest->setShown(!m_model.looksUp(), QuibTransition::fade(), cards);
}

void HomeView::power()
{
    // A tap while the model is busy with a user action is dropped.
    if (m_model.busy())
        return;
    AppModel::detach(m_model.toggle());
}

QString HomeView::messageText() const
{
    return m_messageLabel->text();
}

// Gives 1 for the line that says protection is on, 2 for the one that says it is unavailable, and
// 0 when neither is shown.
int HomeView::pqLine() const
{
    return m_pqOn->isShown() ? 1 : m_pqOff->isShown() ? 2 : 0;
}

void HomeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_model.setHomeVisible(true);
    // The appearance task ends its pause when the screen goes away.
    delete m_appearance;
    // Each appearance gets its own object, handed to askNotices() to mark how long this showing
    // lasts; hideEvent() deletes it.
    m_appearance = new QObject(this);
    AppModel::detach(m_model.askNotices(m_appearance));
    placePower();
}

void HomeView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_model.setHomeVisible(false);
    delete m_appearance;
}

// Move matters as well as resize, since the control is centred on the slot's position. The event
// is passed on to the base class, so the slot still handles it.
bool HomeView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_powerSlot && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placePower();
    return QWidget::eventFilter(watched, event);
}

// The height is rounded up so a fractional frame still fits: a frame 230.4 high over a slot height
// of 200 gives 231. Called again when the style preference changes, as styles differ in frame
// size.
void HomeView::followPowerStyle()
{
    // At least the slot's own height; taller styles push the rest of the column down.
    m_powerSlot->setFixedHeight(std::max(m_look.powerHeight, qCeil(m_parts.power->frameSize().height())));
    placePower();
}

void HomeView::placePower()
{
    // A window narrower than the switch draws it smaller, so it stays whole.
    const double room = m_powerSlot->width() - 2 * m_look.sidePad;
    const double frame = m_parts.power->frameSize().width();
    // Before the first layout the slot can be narrower than its side padding, which makes the room
    // negative; the zoom is then left as it was. With room 240 and a frame 320 wide the zoom is
    // 0.75, and a wider window never raises it above 1.
    if (room > 0 && frame > 0)
        m_parts.power->setZoom(std::min(1.0, room / frame));
    QRect r(QPoint(), m_parts.power->sizeHint());
    // The slot and the control are both children of the page, so the slot's geometry can be used
    // without mapping coordinates.
    r.moveCenter(m_powerSlot->geometry().center());
    m_parts.power->setGeometry(r);
    m_parts.power->lower();
}
