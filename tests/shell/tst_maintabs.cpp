// The tab container, its glass bar with the pill and the navigation stack of each tab.

#include "common/testmain.h"
#include "shellfixture.h"

#include "design/controls/quibbackbutton.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtheme.h"
#include "design/kit/navstack.h"
#include "home/homeview.h"
#include "servers/serversview.h"
#include "settings/settingsview.h"
#include "shell/maintabbar.h"
#include "shell/maintabs.h"

#include "platform/haptics.h"
#include <QAccessible>
#include <QLabel>
#include <QSignalSpy>

#include <QTest>
#include <QVBoxLayout>

using Item = MainTabs::Item;
// Lets QVariant carry VpnStatus, which the addColumn and QFETCH calls of homeIcon use for the
// "vpn" column. It has to stand at namespace scope, ahead of those uses.
Q_DECLARE_METATYPE(VpnStatus)

class TestMainTabs : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> m_f;

    // Moves the shared frame clock on by a time in seconds. pillMotion switches that clock to
    // manual first, so its animations progress by exactly the steps it passes here.
    static void advance(double seconds) { QuibFrameClock::shared().advance(seconds); }

private Q_SLOTS:
    // Runs before each test function and before each data row, so every row gets a new fixture.
    // The palette lives in a shared object, so it is set again here instead of being left to
    // whatever ran before.
    void init()
    {
        m_f = std::make_unique<ShellFixture>();
        QuibTheme::shared().setPalette(QuibPalette::brandPalette());
    }
    void cleanup()
    {
        // Qt Test calls cleanup even when a check has failed and left the test early, so the
        // manual clock that pillMotion turns on does not leak into the next test.
        QuibFrameClock::shared().setManual(false);
        m_f.reset();
    }

    void homeIcon_data()
    {
        QTest::addColumn<VpnStatus>("vpn");
        QTest::addColumn<QString>("icon");
        const QString plain = QStringLiteral("shield.lefthalf.filled");
        // Only the connected row expects the checkmark. The states in transition, connecting,
        // reasserting and disconnecting, keep the plain shield.
        QTest::newRow("invalid") << VpnStatus::invalid << plain;
        QTest::newRow("disconnected") << VpnStatus::disconnected << plain;
        QTest::newRow("connecting") << VpnStatus::connecting << plain;
        QTest::newRow("connected") << VpnStatus::connected << QStringLiteral("checkmark.shield.fill");
        QTest::newRow("reasserting") << VpnStatus::reasserting << plain;
        QTest::newRow("disconnecting") << VpnStatus::disconnecting << plain;
    }
    void homeIcon()
    {
        QFETCH(VpnStatus, vpn);
        QFETCH(QString, icon);
        QCOMPARE(MainTabs::icon(Item::home, vpn), icon);
        // The other two tabs are asked with the same status in each row, which shows that their
        // icons do not depend on it.
        QCOMPARE(MainTabs::icon(Item::servers, vpn), QStringLiteral("globe.europe.africa.fill"));
        QCOMPARE(MainTabs::icon(Item::settings, vpn), QStringLiteral("gearshape.fill"));

        // The bar follows the tunnel state while it shows.
        auto model = m_f->make();
        MainTabs tabs(*model);
        // The status is set after the tabs are built, so the symbol below has to come from an
        // update of the bar and not just from its construction.
        model->setVpn(vpn);
        QCOMPARE(tabs.bar()->symbol(0), icon);
    }

    void tabsBuildTheirScreenAnew()
    {
        auto model = m_f->make();
        MainTabs tabs(*model);
        tabs.resize(440, 840);
        tabs.show();
        QCOMPARE(tabs.tab(), Item::home);
        QVERIFY(qobject_cast<HomeView*>(tabs.stack()->root()));
        QCOMPARE(tabs.bar()->current(), 0);

        // A screen pushed on the home tab is gone after a round trip through another tab.
        tabs.stack()->push(new QLabel(QStringLiteral("pushed")));
        // A QPointer turns null when its object is deleted, so the old stack can be checked later
        // without touching freed memory.
        QPointer<NavStack> homeStack = tabs.stack();
        QSignalSpy changed(&tabs, &MainTabs::tabChanged);
        QSignalSpy feedback(&Haptics::shared(), &Haptics::requested);
        QTest::mouseClick(tabs.bar()->button(1), Qt::LeftButton);
        QCOMPARE(tabs.tab(), Item::servers);
        QCOMPARE(changed.count(), 1);
        QVERIFY(qobject_cast<ServersView*>(tabs.stack()->root()));
        QTest::mouseClick(tabs.bar()->button(2), Qt::LeftButton);
        QVERIFY(qobject_cast<SettingsView*>(tabs.stack()->root()));
        QTest::mouseClick(tabs.bar()->button(0), Qt::LeftButton);
        QCOMPARE(tabs.stack()->depth(), 1);
        QVERIFY(qobject_cast<HomeView*>(tabs.stack()->root()));
        // No event loop runs between the simulated clicks, so deferred deletions are delivered by
        // hand. Without this the old home stack could still exist at the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!homeStack);

        // Clicking the selected tab again keeps its screen.
        NavStack* same = tabs.stack();
        QTest::mouseClick(tabs.bar()->button(0), Qt::LeftButton);
        QCOMPARE(tabs.stack(), same);
        QCOMPARE(changed.count(), 3);
        // Each change of tab, and only a change, plays the selection feedback.
        QCOMPARE(feedback.count(), 3);
        // This is the first argument of the first recorded signal. value() returns a
        // default-constructed Kind if the argument does not convert.
        QCOMPARE(feedback.first().first().value<Haptics::Kind>(), Haptics::Kind::selection);

        // The screen ends above the bar, which floats centred at the bottom.
        const QRect bar = tabs.bar()->geometry();
        // QRect::bottom() is top + height - 1, hence the + 1. At height 840 the bar ends at 826;
        // with the height of 56 from barLook it starts at 770, so the screen ends at 764.
        QCOMPARE(bar.bottom() + 1, tabs.height() - 14);
        QCOMPARE(bar.center().x(), tabs.rect().center().x());
        QCOMPARE(tabs.stack()->geometry().bottom() + 1, bar.top() - 6);
    }

    void barLook()
    {
        MainTabBar bar;
        // Three buttons of 92, two gaps of 4 and a margin of 5 on each side give 294 by 56. Button
        // 1 then starts at 5 + 92 + 4 = 101.
        QCOMPARE(bar.size(), QSize(3 * 92 + 2 * 4 + 2 * 5, 46 + 2 * 5));
        QCOMPARE(bar.buttonRect(1), QRect(5 + 96, 5, 92, 46));
        bar.setCurrent(0);
        const QuibPalette& p = QuibTheme::shared().palette();
        QCOMPARE(bar.labelColor(0), p.brand);
        QCOMPARE(bar.labelColor(1), p.hint);
        QCOMPARE(bar.pillX(), 5.0);
        // The tab list is named for a reader, as its tabs are.
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&bar);
        QCOMPARE(list->role(), QAccessible::PageTabList);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Разделы"));
    }

    // The pill slides between buttons; with reduced graphics it fades in place.
    void pillMotion_data()
    {
        QTest::addColumn<bool>("lite");
        QTest::newRow("normal") << false;
        QTest::newRow("reduced") << true;
    }
    void pillMotion()
    {
        QFETCH(bool, lite);
        QuibFrameClock::shared().setInstant(false);
        // Both clock settings come before the bar is created and its tab is set, so the move from
        // 0 to 2 is caught midway: 0.05 s in, it must be neither untouched nor finished.
        QuibFrameClock::shared().setManual(true);
        LiteGraphics::shared().setValue(lite);
        MainTabBar bar;
        bar.setCurrent(0);
        bar.setCurrent(2);
        advance(0.05);
        const double from = bar.buttonRect(0).x(), to = bar.buttonRect(2).x();
        if (lite) {
            // The position jumps straight to button 2, at x = 197, while the opacities of 0 and 2
            // cross over. Button 1 must stay at exactly 0, as the fuzzy comparison of doubles
            // allows no tolerance around zero.
            QCOMPARE(bar.pillX(), to);
            QVERIFY(bar.pillOpacity(0) > 0.0 && bar.pillOpacity(0) < 1.0);
            QVERIFY(bar.pillOpacity(2) > 0.0 && bar.pillOpacity(2) < 1.0);
            QCOMPARE(bar.pillOpacity(1), 0.0);
            // Together with the first step this makes 0.19 s.
            advance(0.14); // past the 0.18 s ease-out
            QCOMPARE(bar.pillOpacity(0), 0.0);
            QCOMPARE(bar.pillOpacity(2), 1.0);
        } else {
            QVERIFY2(bar.pillX() > from && bar.pillX() < to, qPrintable(QString::number(bar.pillX())));
            QCOMPARE(bar.pillOpacity(0), 0.0);
            QCOMPARE(bar.pillOpacity(2), 1.0);
            // 120 frames of 1/60 s give the slide two seconds to settle on its target.
            for (int i = 0; i < 120; ++i)
                advance(1.0 / 60);
            QCOMPARE(bar.pillX(), to);
        }
        QCOMPARE(bar.labelColor(2), QuibTheme::shared().palette().brand);
        QCOMPARE(bar.labelColor(0), QuibTheme::shared().palette().hint);
    }

    void navStack()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* root = new QLabel(QStringLiteral("root"));
        auto* stack = new NavStack(root);
        layout->addWidget(stack);
        window.show();
        // isVisible() is true only if all ancestors are shown too, so the visibility checks below
        // depend on this window being up.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy depth(stack, &NavStack::depthChanged);

        // Escape on the root goes nowhere.
        QTest::keyClick(stack, Qt::Key_Escape);
        QCOMPARE(stack->depth(), 1);
        // pop() reports false when only the root is left, and the root stays in place.
        QVERIFY(!stack->pop());

        auto* plain = new QLabel(QStringLiteral("plain"));
        stack->push(plain);
        auto* backed = new QWidget;
        new QVBoxLayout(backed);
        quibBack(backed, [stack] { stack->pop(); });
        stack->push(backed);
        QCOMPARE(stack->depth(), 3);
        QCOMPARE(stack->top(), backed);
        QVERIFY(backed->isVisible());
        QVERIFY(!plain->isVisible());

        // A screen with its own back handling goes back exactly one step on Escape.
        backed->setFocus();
        QTest::keyClick(backed, Qt::Key_Escape);
        // Were the key handled both by the screen's callback and by the stack, two screens would
        // go and the depth would be 1.
        QCOMPARE(stack->depth(), 2);
        QCOMPARE(stack->top(), plain);
        QVERIFY(plain->isVisible());

        // This label has no back callback of its own, so here the stack itself has to answer
        // Escape.
        QTest::keyClick(plain, Qt::Key_Escape);
        QCOMPARE(stack->depth(), 1);
        QCOMPARE(stack->top(), root);
        // Two pushes and two pops make four signals; Escape and pop() on the root added none.
        QCOMPARE(depth.count(), 4);
    }
};

// The moc include that follows supplies the meta-object code for the Q_OBJECT class defined in
// this .cpp, and linking fails without it.
QUIB_TEST_MAIN(TestMainTabs)
#include "tst_maintabs.moc"
