#pragma once
// The three tabs of a logged-in window: the selected screen in its own navigation
// stack, built anew on every change of tab, with the glass tab bar floating over the
// bottom of the window.

#include "model/vpnstatus.h"

#include <QPointer>
#include <QWidget>

class AppModel;
class MainTabBar;
class NavStack;
class HomeView;

struct MainTabsLook
{
    int barBottom = 14, barTop = 6;
};

class MainTabs final : public QWidget
{
    Q_OBJECT
public:
    enum class Item { home, servers, settings };
    Q_ENUM(Item)

    static QString title(Item item);
    // The home tab's symbol tells whether the tunnel is connected.
    static QString icon(Item item, VpnStatus vpn);

    explicit MainTabs(AppModel& model, QWidget* parent = nullptr);

    Item tab() const { return m_tab; }
    void setTab(Item item);

    // The selected tab's navigation stack; replaced on every change of tab.
    NavStack* stack() const { return m_stack; }
    MainTabBar* bar() const { return m_bar; }
    // What Tab visits, in order: the shown screen's controls (toolbar first), then the
    // tab bar.
    QList<QWidget*> tabChain() const;

Q_SIGNALS:
    void tabChanged(MainTabs::Item item);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // A change of tab; `toCard`: a server was picked, the focus goes to home's server card.
    void switchTab(Item item, bool toCard);
    void build();
    // Lets the stack a change of tab replaced go; `hadFocus`: the focus was in it.
    void leave(NavStack* left, bool hadFocus);
    void updateIcons();
    void place();
    void followNotices(HomeView* home, NavStack* stack);
    void orderFocusChain();

    MainTabsLook m_look;
    AppModel& m_model;
    Item m_tab = Item::home;
    NavStack* m_stack = nullptr;
    // The stack the focus was in before a change of tab, kept for a reader (see leave()).
    QPointer<NavStack> m_left;
    MainTabBar* m_bar;
};
