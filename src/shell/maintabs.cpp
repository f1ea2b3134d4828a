#include "maintabs.h"

#include "platform/haptics.h"

#include "core/l10n.h"
#include "model/appmodel.h"
#include "settings/settingsview.h"
#include "home/homeview.h"
#include "shell/maintabbar.h"
#include "design/kit/navstack.h"
#include "shell/settingsstandins.h"
#include "servers/serversview.h"
#include "design/controls/quibbackbutton.h"
#include "notices/views/noticesview.h"

#include <QPointer>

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

MainTabs::MainTabs(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model), m_bar(new MainTabBar(this))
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
    if (item == m_tab)
        return;
    m_tab = item;
    m_bar->setCurrent(int(item));
    build();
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
        screen = new ServersView(m_model, [this] { setTab(Item::home); });
        break;
    case Item::settings:
        screen = new SettingsView(m_model, settingsScreens(m_model));
        break;
    }
    if (m_stack) {
        // The old screen may be the caller (a pick in the server list): let it return first.
        m_stack->hide();
        m_stack->deleteLater();
    }
    m_stack = new NavStack(screen, this);
    if (auto* home = qobject_cast<HomeView*>(screen))
        followNotices(home, m_stack);
    place();
    m_stack->show();
    m_bar->raise();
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
