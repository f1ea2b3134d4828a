/*
 * Builds the settings screen once, in the constructor, and from then on keeps it up to date.
 * build() stacks the sections in a scrolled column, lays the banner over it and connects the
 * model's signals to followModel(), which re-reads the values and decides which status-dependent
 * rows show. Showing and hiding the view start and stop the refresh sequence of SettingsPage. Push
 * events and the problem report both reach the navigation stack through pushScreen(). Whether the
 * advanced block is open lives in Prefs::advanced, so a newly built view restores it.
 */
#include "settingsview.h"

#include "account/accountcard.h"
#include "account/linkemailrow.h"
#include "core/core.h"
#include "core/l10n.h"
#include "design/controls/quibbackbutton.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/kit/navstack.h"
#include "design/kit/quibask.h"
#include "design/kit/settingsinfo.h"
#include "design/kit/settingspicker.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingssection.h"
#include "design/kit/settingstoggle.h"
#include "design/motion/revealslot.h"
#include "model/appmodel.h"
#include "platform/desktopprobes.h"
#include "platform/urlopener.h"
#include "screen/scrollpage.h"
#include "settings/accountrows.h"
#include "settings/advancedcard.h"
#include "settings/advancedsettings.h"
#include "settings/dividedrows.h"
#include "settings/helpsection.h"
#include "settings/livelink.h"
#include "settings/looksection.h"
#include "settings/messagebanner.h"
#include "settings/resetsection.h"
#include "settings/settingspage.h"
#include "settings/signoutbutton.h"

#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
struct SettingsLook
{
    // The bottom margin adds up to 16 + 60 = 76. The spacing of 20 also serves as the gap above
    // the opened advanced block.
    int side = 20, top = 12, bottom = 16 + 60, spacing = 20;
    int bannerSide = 16, bannerTop = 8;
};

// A row's destination: the owner's builder, or nothing while it has none.
std::function<QWidget*()> destination(const SettingsScreens::Build& build)
{
    // The builder is copied into the closure, so the row does not depend on m_screens. The test is
    // needed because calling an empty std::function throws.
    return [build]() -> QWidget* { return build ? build() : nullptr; };
}
} // namespace

SettingsView::SettingsView(AppModel& model, SettingsScreens screens, Core& core, QWidget* parent)
    : QWidget(parent), m_model(model), m_page(new SettingsPage(model, core, this)),
      m_screens(std::move(screens))
{
    // Runs after the members are set: it takes the telemetry switch and the info values from
    // m_page and the destinations from m_screens.
    build();
}

SettingsView::SettingsView(AppModel& model, SettingsScreens screens, QWidget* parent)
    : SettingsView(model, std::move(screens), Core::shared(), parent)
{
}

SettingsView::~SettingsView()
{
    // A view destroyed while visible cannot rely on hideEvent(): by the time the base destructor
    // runs, this class's override is no longer called. The banner is still alive here, since child
    // widgets are deleted later, by the base class.
    if (isVisible())
        m_parts.banner->screenGone();
}

void SettingsView::build()
{
    const SettingsLook look;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_parts.scrollArea = screenScroll(this);
    outer->addWidget(m_parts.scrollArea);

    m_parts.column = new ScrollPage;
    m_blocks = new QVBoxLayout(m_parts.column);
    m_blocks->setContentsMargins(look.side, look.top, look.side, look.bottom);
    m_blocks->setSpacing(look.spacing);

    auto* title =
        new QuibTextLabel(L(QStringLiteral("Настройки")), QuibFont::title2(), QuibTextLabel::textRole);
    m_blocks->addWidget(title);

    m_parts.accountCard = new AccountCard(m_model, m_parts.column);
    m_blocks->addWidget(m_parts.accountCard);
    m_blocks->addWidget(basicSections());
    m_parts.look = new LookSection(destination(m_screens.switchGallery), m_parts.column);
    m_blocks->addWidget(m_parts.look);
    // The report goes through setShowReport() instead of a plain destination, so a second request
    // while one is open is dropped.
    m_parts.help = new HelpSection(
        m_page->telemetry(), m_screens, [this] { setShowReport(true); }, m_parts.column);
    m_blocks->addWidget(m_parts.help);

    // The card and the block under it: the block holds the column's gap itself, so the
    // sections below follow its height while it comes and goes.
    auto* advancedBox = new QWidget(m_parts.column);
    auto* advancedColumn = new QVBoxLayout(advancedBox);
    advancedColumn->setContentsMargins(0, 0, 0, 0);
    // Zero, because the reveal slot below is given the gap of 20 itself; spacing here would add to
    // it.
    advancedColumn->setSpacing(0);
    m_parts.advancedCard = new AdvancedCard(advancedBox);
    connect(m_parts.advancedCard, &QAbstractButton::clicked, this, &SettingsView::tapAdvanced);
    advancedColumn->addWidget(m_parts.advancedCard);
    auto* advancedArea = new QWidget;
    m_advancedSlot = new QVBoxLayout(advancedArea);
    m_advancedSlot->setContentsMargins(0, 0, 0, 0);
    m_parts.advancedReveal = new RevealSlot(RevealSlot::Entrance::Reveal, advancedArea, false, advancedBox);
    m_parts.advancedReveal->setGaps(look.spacing, 0);
    connect(m_parts.advancedReveal, &RevealSlot::finished, this, [this](bool shown) {
        // The rows go away once the block has left; nothing of the settings changes.
        if (!shown && m_parts.advanced) {
            // The pointer must be cleared with the delete: setAdvancedOpen() tests it to decide
            // whether the rows have to be built again.
            delete m_parts.advanced;
            m_parts.advanced = nullptr;
        }
    });
    advancedColumn->addWidget(m_parts.advancedReveal);
    m_blocks->addWidget(advancedBox);
    m_parts.reset = new ResetSection(m_model, m_parts.column);
    m_blocks->addWidget(m_parts.reset);

    m_parts.emailRow = new LinkEmailRow(m_model, m_parts.column);
    m_blocks->addWidget(m_parts.emailRow);
    m_blocks->addWidget(appSection());
    m_parts.signOut = new SignOutButton(m_model, m_parts.column);
    m_blocks->addWidget(m_parts.signOut);
    m_parts.accountRows = new AccountRows(m_model, m_parts.column);
    m_blocks->addWidget(m_parts.accountRows);
    // Takes up spare height, so a page shorter than the window keeps its sections together at the
    // top.
    m_blocks->addStretch(1);
    m_parts.scrollArea->setWidget(m_parts.column);
    // setWidget turns the fill on; the backdrop must show through.
    m_parts.column->setAutoFillBackground(false);

    // The answer comes later, from the question, so its action holds a guarded pointer and does
    // nothing once the view is gone.
    QPointer<SettingsView> self(this);
    m_parts.askAdvanced = quibAsk(
        this, QStringLiteral("Расширенные настройки"),
        QStringLiteral(
            "Этот раздел для опытных пользователей: протоколы, DNS, пакеты, свои серверы. Неверные значения "
            "могут помешать подключению."),
        {QuibAskAction{QStringLiteral("Открыть"), false, [self] {
                           if (self)
                               self->setAdvancedOpen(true);
                       }}});
    // A block that was left open comes back without the question and without motion. The stored
    // value already equals the argument, so nothing is written to the preferences.
    if (advancedOpen())
        setAdvancedOpen(true, false);

    // A child of the view rather than of the column, so it stays in place while the page scrolls
    // under it.
    m_parts.banner = new MessageBanner(m_model, this);
    connect(m_parts.banner, &MessageBanner::shownChanged, this, &SettingsView::placeBanner);

    connect(&m_model, &AppModel::settingsChanged, this, &SettingsView::followModel);
    connect(&m_model, &AppModel::statusChanged, this, &SettingsView::followModel);
    // The version arrives with the status, after the status signal.
    connect(m_page, &SettingsPage::statusRead, this, &SettingsView::followModel);
    // The signals connected above report later changes; these two calls give the rows and the
    // banner their first state.
    followModel();
    placeBanner();
}

QWidget* SettingsView::basicSections()
{
    // The row closures copy this pointer and not the view's, so the model has to outlive the rows.
    AppModel* m = &m_model;
    auto* box = new QWidget(m_parts.column);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(SettingsLook().spacing);

    // A toggle gets a reader and a writer instead of a value. The writer changes one field inside
    // update(), which leaves the other settings as they are.
    m_parts.autoConnect = SettingsRows::toggle(
        QStringLiteral("Автоподключение"), QStringLiteral("Сам включается в любой сети"),
        QStringLiteral("bolt.badge.automatic.fill"), [m] { return m->settings().autoConnect; },
        [m](bool on) { m->update([on](Settings& s) { s.autoConnect = on; }); });
    m_parts.killSwitch = SettingsRows::toggle(
        QStringLiteral("Защита при обрыве"), QStringLiteral("Без туннеля интернет не пойдёт мимо"),
        QStringLiteral("shield.lefthalf.filled"), [m] { return m->settings().killSwitch; },
        [m](bool on) { m->update([on](Settings& s) { s.killSwitch = on; }); });
    column->addWidget(SettingsRows::section(
        QStringLiteral("Основное"), QStringLiteral("lock.shield.fill"), std::nullopt,
        dividedRows(
            {m_parts.autoConnect, m_parts.killSwitch,
             SettingsRows::link(QStringLiteral("Подключить другое устройство"),
                                QStringLiteral("Телефон, телевизор или компьютер по QR"),
                                QStringLiteral("qrcode.viewfinder"), destination(m_screens.linkDevice)),
             SettingsRows::link(QStringLiteral("Пригласить друга"),
                                QStringLiteral("Ссылка и QR-код для друга"), QStringLiteral("gift.fill"),
                                destination(m_screens.invite))})));

    column->addWidget(SettingsRows::section(
        QStringLiteral("Мимо туннеля"), QStringLiteral("arrow.triangle.branch"), std::nullopt,
        dividedRows({SettingsRows::link(QStringLiteral("Приложения мимо туннеля"),
                                        QStringLiteral("Отмеченные программы ходят напрямую"),
                                        QStringLiteral("square.grid.2x2.fill"), destination(m_screens.apps)),
                     SettingsRows::link(
                         QStringLiteral("Сайты мимо туннеля"), QStringLiteral("Свои сайты и список QUIB"),
                         QStringLiteral("arrow.triangle.branch"), destination(m_screens.split))})));

    m_parts.lan = SettingsRows::toggle(
        QStringLiteral("Доступ к локальной сети"), QStringLiteral("Принтер и телевизор доступны"),
        QStringLiteral("wifi.router.fill"), [m] { return m->settings().lanAllowed; },
        [m](bool on) { m->update([on](Settings& s) { s.lanAllowed = on; }); });
    column->addWidget(SettingsRows::section(
        QStringLiteral("Сеть и устройства"), QStringLiteral("network"), std::nullopt,
        dividedRows({m_parts.lan,
                     SettingsRows::link(QStringLiteral("Прокси для сети"),
                                        QStringLiteral("Телевизор и другие устройства через туннель"),
                                        QStringLiteral("network"), destination(m_screens.lanProxy)),
                     SettingsRows::link(
                         QStringLiteral("Устройства"), QStringLiteral("Привязанные к подписке"),
                         QStringLiteral("laptopcomputer.and.iphone"), destination(m_screens.devices))})));

    // The subtitle is a function because it depends on the status: gameOnText while status().game
    // holds, gameOffText otherwise.
    m_parts.games = new LiveLink(
        QStringLiteral("Игровой режим"), [m] { return m->status().game ? gameOnText : gameOffText; },
        QStringLiteral("gamecontroller.fill"), destination(m_screens.games));
    column->addWidget(SettingsRows::section(QStringLiteral("Игры"), QStringLiteral("gamecontroller.fill"),
                                            std::nullopt, {m_parts.games}));
    return box;
}

QWidget* SettingsView::appSection()
{
    // Both rows are kept in m_parts because their values are plain strings: followModel() has to
    // set them again when the status brings a device name or a version.
    m_parts.computer = SettingsRows::info(QStringLiteral("Компьютер"), m_page->computerName(),
                                          QStringLiteral("laptopcomputer"));
    m_parts.version =
        SettingsRows::info(QStringLiteral("Версия"), m_page->serviceVersion(), QStringLiteral("tag.fill"));
    return SettingsRows::section(QStringLiteral("Приложение"), QStringLiteral("app.badge.fill"), std::nullopt,
                                 dividedRows({m_parts.computer, m_parts.version}));
}

bool SettingsView::advancedOpen() const
{
    // Read from the preference at each call; the view keeps no copy that could drift from it.
    return Prefs::advanced.value();
}

void SettingsView::tapAdvanced()
{
    // Opening just presents the question here. The preference changes in the question's action, so
    // dismissing it leaves the block closed.
    if (advancedOpen())
        setAdvancedOpen(false);
    else
        m_parts.askAdvanced->setPresented(true);
}

void SettingsView::setAdvancedOpen(bool open, bool animated)
{
    // Writes the preference only on a real change, so restoring the stored state at start-up is
    // not a write.
    if (open != advancedOpen())
        Prefs::advanced.set(open);
    // Opening and closing each ride a spring of their own; with reduced motion they jump.
    const QuibTiming timing = open ? QuibTiming::spring(0.4, 1.0) : QuibTiming::spring(0.35, 1.0);
    // Motion needs both the caller's wish and a system without reduced motion. The card and the
    // block below share this decision and the same timing, so they move together.
    const bool moves = animated && !DesktopProbes::shared().reduceMotion();
    m_parts.advancedCard->setOpen(open, moves ? std::optional(timing) : std::nullopt);
    // The rows must be in the slot before it is revealed. If the block is reopened while still
    // closing, the old rows are there and are used again. On closing they stay until the slot
    // reports that it has finished.
    if (open && !m_parts.advanced) {
        m_parts.advanced = new AdvancedSettings(m_model);
        m_advancedSlot->addWidget(m_parts.advanced);
    }
    if (moves)
        m_parts.advancedReveal->setShown(open, timing);
    else
        m_parts.advancedReveal->setShownNow(open);
}

void SettingsView::setShowReport(bool show)
{
    // Asking for the state already held does nothing, so two quick requests push one report.
    if (show == m_showReport)
        return;
    if (!show) {
        m_showReport = false;
        return;
    }
    // Without a builder, or when it returns null, the flag stays false and a later request can try
    // again.
    QWidget* report = m_screens.bugReport ? m_screens.bugReport() : nullptr;
    if (!report)
        return;
    m_showReport = true;
    QPointer<SettingsView> self(this);
    // Going back is noticed through the destruction of the report, whichever way it was closed.
    // The guard covers a view that has gone first.
    connect(report, &QObject::destroyed, this, [self] {
        if (self)
            self->m_showReport = false;
    });
    // With no stack to take the report, it still belongs to this method and has to be deleted
    // here.
    if (!pushScreen(report)) {
        delete report;
        m_showReport = false;
    }
}

void SettingsView::followModel()
{
    // Runs on settings and status changes, after the visit's status refresh and on showing, so it
    // has to give the same result when repeated with nothing new.
    SettingsRows::refresh(m_parts.column);
    const Status& status = m_model.status();
    m_parts.accountCard->setVisible(status.subscription.has_value());
    // The reminder needs a status that says the e-mail is known and gives none. With emailKnown
    // unset the row stays hidden, so an account is not asked for an address before its state is
    // clear.
    m_parts.emailRow->setVisible(status.emailKnown.value_or(false) &&
                                 status.email.value_or(QString()).isEmpty());
    m_parts.computer->setValue(m_page->computerName());
    m_parts.version->setValue(m_page->serviceVersion());
}

bool SettingsView::pushScreen(QWidget* screen, QWidget* opener)
{
    NavStack* nav = nullptr;
    // Climbs from the parent and stops at the nearest NavStack. A view outside a stack finds none
    // and gets false; the screen then remains the caller's to delete.
    for (QWidget* w = parentWidget(); w && !nav; w = w->parentWidget())
        nav = qobject_cast<NavStack*>(w);
    if (!nav || !screen)
        return false;
    QPointer<NavStack> stack(nav);
    QPointer<QWidget> pushed(screen);
    // The back button pops only while its own screen is on top. A second press during the move, or
    // one after another screen was pushed, would otherwise remove the wrong screen.
    quibBack(screen, [stack, pushed] {
        if (stack && pushed && stack->top() == pushed)
            stack->pop();
    });
    nav->push(screen, opener);
    return true;
}

bool SettingsView::event(QEvent* event)
{
    // The type is compared first, since the static_cast below relies on it.
    if (event->type() == NavStack::PushEvent::type()) {
        auto* push = static_cast<NavStack::PushEvent*>(event);
        QWidget* screen = push->build();
        // A null screen is skipped. One that could not be pushed has no owner and is deleted. The
        // event is accepted in either case, which keeps it from going on to an outer widget.
        if (screen && !pushScreen(screen, push->from()))
            delete screen;
        event->accept();
        return true;
    }
    if (event->type() == UrlOpener::FailedEvent::type()) {
        // A link of this screen found nothing to open it: the banner says so, address and
        // all, and offers the address to copy.
        m_parts.banner->sayUnopened(static_cast<UrlOpener::FailedEvent*>(event)->url());
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void SettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as a minimised window being restored.
    // They do not count as a new visit, so no refresh starts.
    if (event->spontaneous())
        return;
    // Shows what the model holds at once; the refresh started next brings newer values through the
    // signals.
    followModel();
    m_page->arrive();
}

void SettingsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    // Ends the visit by changing its number, so steps not yet begun are dropped.
    m_page->leave();
    m_parts.banner->screenGone();
}

void SettingsView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBanner();
}

void SettingsView::placeBanner()
{
    const SettingsLook look;
    // The width is the view's less 16 on both sides: 400 gives 368. A view narrower than 32 gives
    // 0 instead of a negative width. The height is then asked for that width, because the text may
    // wrap, which is why a resize and a change of the message both lead here.
    const int width = std::max(0, this->width() - 2 * look.bannerSide);
    m_parts.banner->setRestGeometry(
        QRect(look.bannerSide, look.bannerTop, width, m_parts.banner->heightForWidth(width)));
    // Keeps the banner above the scroll area, its sibling, which would otherwise cover it if
    // raised later.
    m_parts.banner->raise();
}
