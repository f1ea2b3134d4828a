#include "maintabs.h"

#include "platform/announcer.h"
#include "platform/haptics.h"

#include "core/l10n.h"
#include "design/controls/quibbackbutton.h"
#include "design/kit/focusscope.h"
#include "design/kit/inputmodality.h"
#include "design/kit/navstack.h"
#include "home/homeview.h"
#include "model/appmodel.h"
#include "noticeviews/noticesview.h"
#include "platform/accessibility.h"
#include "servers/serversview.h"
#include "settings/settingsview.h"
#include "shell/maintabbar.h"
#include "shell/settingsdestinations.h"

#include "design/controls/quibplainbutton.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>

QString MainTabs::title(Item item)
{
    switch (item) {
    case Item::home:
        return L(QStringLiteral("Защита"));
    case Item::servers:
        return L(QStringLiteral("Серверы"));
    case Item::settings:
        return L(QStringLiteral("Настройки"));
    }
    return QString();
}

QString MainTabs::icon(Item item, VpnStatus vpn)
{
    switch (item) {
    case Item::home:
        return vpn == VpnStatus::connected ? QStringLiteral("checkmark.shield.fill")
                                           : QStringLiteral("shield.lefthalf.filled");
    case Item::servers:
        return QStringLiteral("globe.europe.africa.fill");
    case Item::settings:
        return QStringLiteral("gearshape.fill");
    }
    return QString();
}

MainTabs::MainTabs(AppModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_bar(new MainTabBar(this))
{
    for (Item item : {Item::home, Item::servers, Item::settings})
        m_bar->setItem(int(item), icon(item, m_model.vpn()), title(item));
    connect(m_bar, &MainTabBar::clicked, this, [this](int index) { setTab(Item(index)); });
    connect(&m_model, &AppModel::vpnChanged, this, &MainTabs::updateIcons);
    m_bar->setCurrent(int(m_tab));
    build();
}

void MainTabs::setTab(Item item)
{
    switchTab(item, false);
}

void MainTabs::switchTab(Item item, bool toCard)
{
    if (item == m_tab)
        return;
    m_tab = item;
    // The screen that held the focus goes away; the focus stays on the chosen tab, with
    // its ring when it came there by keyboard.
    auto* had = qobject_cast<QuibPlainButton*>(QApplication::focusWidget());
    const bool ring = had && m_bar->isAncestorOf(had) && had->focusRingShown();
    m_bar->setCurrent(int(item));
    build();
    QWidget* focus = m_bar->button(int(item));
    Qt::FocusReason reason = ring ? Qt::TabFocusReason : Qt::OtherFocusReason;
    // The picked row goes with its list; home's server card names the new choice, so the
    // keyboard and a reader land on what the pick changed.
    auto* home = toCard ? qobject_cast<HomeView*>(m_stack->top()) : nullptr;
    if (home && FocusScope::tabbable(home->parts().cardButton)) {
        focus = home->parts().cardButton;
        reason = InputModality::focusReason();
    }
    // The page is told by its name as it comes. The focus coming into it (the card) or onto
    // its tab from elsewhere names it; a tab pressed where the focus already is moves
    // nothing, and a reader hears no more than the key: the name is said then.
    const bool stays = focus == had;
    focus->setFocus(reason);
    if (stays)
        Announcer::shared().announce(title(item), focus);
    if (m_left)
        connect(
            qApp, &QApplication::focusChanged, m_left, [left = m_left.data()] { left->deleteLater(); },
            Qt::SingleShotConnection);
    Haptics::shared().request(Haptics::Kind::selection);
    Q_EMIT tabChanged(item);
}

void MainTabs::build()
{
    QWidget* screen = nullptr;
    switch (m_tab) {
    case Item::home:
        screen = new HomeView(m_model, [this] { setTab(Item::servers); });
        break;
    case Item::servers:
        screen = new ServersView(m_model, [this] { switchTab(Item::home, true); });
        break;
    case Item::settings:
        screen = new SettingsView(m_model, settingsScreens(m_model));
        break;
    }
    // A reader names the page by it as the focus comes in (see NavStack).
    screen->setWindowTitle(title(m_tab));
    if (m_stack) {
        // The old screen may be the caller (a pick in the server list): let it return first.
        const bool hadFocus = m_stack->isAncestorOf(QApplication::focusWidget());
        m_stack->hide();
        leave(m_stack, hadFocus);
    }
    m_stack = new NavStack(screen, this);
    if (auto* home = qobject_cast<HomeView*>(screen))
        followNotices(home, m_stack);
    place();
    m_stack->show();
    m_bar->raise();
    orderFocusChain();
}

void MainTabs::leave(NavStack* left, bool hadFocus)
{
    if (m_left)
        m_left->deleteLater();
    // A reader names the page the focus comes into against the control it read last: with
    // that control gone, it drops the context and reads the new control alone. While one
    // listens, a page that had the focus stays, hidden, until the focus moves on from
    // where the change put it.
    if (!hadFocus || !Accessibility::listening()) {
        left->deleteLater();
        return;
    }
    m_left = left;
}

void MainTabs::followNotices(HomeView* home, NavStack* stack)
{
    // The bell asks for the notices screen; going back from it lets the bell ask again.
    connect(home, &HomeView::showNoticesChanged, stack, [this, home, stack](bool show) {
        if (!show)
            return;
        auto* screen = new NoticesView(m_model);
        QPointer<NavStack> nav(stack);
        QPointer<QWidget> pushed(screen);
        quibBack(screen, [nav, pushed] {
            if (nav && pushed && nav->top() == pushed)
                nav->pop();
        });
        QPointer<HomeView> owner(home);
        connect(screen, &QObject::destroyed, home, [owner] {
            if (owner)
                owner->setShowNotices(false);
        });
        stack->push(screen);
    });
}

QList<QWidget*> MainTabs::tabChain() const
{
    QList<QWidget*> chain;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (m_stack && m_stack->isAncestorOf(w) && FocusScope::tabbable(w))
            chain << w;
    for (int i = 0; i < MainTabBar::count; ++i)
        if (FocusScope::tabbable(m_bar->button(i)))
            chain << m_bar->button(i);
    return chain;
}

void MainTabs::orderFocusChain()
{
    // The bar was made before the screen. Made a child again, it moves to the end of the
    // window's focus chain, so the window's first focus is the toolbar's, not the bar's.
    const QRect at = m_bar->geometry();
    m_bar->setParent(nullptr);
    m_bar->setParent(this);
    m_bar->setGeometry(at);
    m_bar->show();
    m_bar->raise();
}

bool MainTabs::focusNextPrevChild(bool next)
{
    // Widgets that appear later (rows, pushed screens) join the chain at its end; Tab
    // still goes in the order the user sees, and wraps inside the tabs.
    const QList<QWidget*> chain = tabChain();
    QWidget* current = QApplication::focusWidget();
    if (chain.isEmpty() || !current || !isAncestorOf(current))
        return QWidget::focusNextPrevChild(next);
    if (!FocusScope::moveIn(chain, next))
        return false;
    // Coming from the bar, the focus enters a scrolled screen at its first or last control,
    // which may be out of view: no scroll area on the way brought it in.
    if (QWidget* now = QApplication::focusWidget())
        for (QWidget* up = now->parentWidget(); up && up != this; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up))
                area->ensureWidgetVisible(now);
    return true;
}

void MainTabs::updateIcons()
{
    m_bar->setSymbol(int(Item::home), icon(Item::home, m_model.vpn()));
}

void MainTabs::place()
{
    const QSize bar = m_bar->sizeHint();
    const int inset = m_look.barTop + bar.height() + m_look.barBottom;
    m_bar->move((width() - bar.width()) / 2, height() - m_look.barBottom - bar.height());
    if (m_stack)
        m_stack->setGeometry(0, 0, width(), height() - inset);
}

void MainTabs::resizeEvent(QResizeEvent*)
{
    place();
}
