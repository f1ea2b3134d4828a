// Where a reader is told it has come: a page picked on the tab bar, a screen pushed over a
// page, a server picked (back on home), home after logging in. Over the accessibility
// bus, under a virtual display with a session bus of its own, as tst_atspi runs. By hand:
//   QT_QPA_PLATFORM=offscreen build/tests/tests_shell tst_readerpages

#include "atspibus.h"
#include "common/desktoprun.h"
#include "common/testmain.h"
#include "common/testsupport.h"
#include "shellfixture.h"

#include "common/awaittask.h"
#include "design/kit/navstack.h"
#include "fakeservice/demoservice.h"
#include "home/homeview.h"
#include "shell/maintabbar.h"
#include "shell/maintabs.h"
#include "shell/mainwindow.h"
#include "shell/rootview.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTest>

#include <memory>

namespace {

using namespace AtSpiBus;

// The paths from an element up to the application, itself first.
QStringList upPaths(const Bus& bus, Ref r, const Ref& app)
{
    QStringList paths;
    while (!r.path.path().isEmpty() && paths.size() < 100) {
        paths << r.path.path();
        if (r.path.path() == app.path.path())
            break;
        r = bus.parent(r);
    }
    return paths;
}

// What a reader names as the focus moves from an element with the ancestors `before` (its
// upPaths, taken while it was there) to `now`: the containers `now` is in and the other
// was not, outermost first, each as "role name". Orca speaks these before the focused
// control, leaving out the containers without a name of their own (fillers, unnamed
// panels), which a layout is made of.
QStringList newAncestors(const Bus& bus, const Ref& app, const QStringList& before, const Ref& now)
{
    QStringList named;
    Ref r = bus.parent(now);
    for (int depth = 0; !r.path.path().isEmpty() && !before.contains(r.path.path()) && depth < 100; ++depth) {
        if (r.path.path() == app.path.path())
            break;
        const Node n = bus.node(r);
        if (!n.name.trimmed().isEmpty() && n.role != QLatin1String("filler"))
            named.prepend(n.role + u' ' + n.name);
        r = bus.parent(r);
    }
    return named;
}

} // namespace

class TestReaderPages : public QObject
{
    Q_OBJECT

public:
    static void initMain() { qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"); }

private:
private Q_SLOTS:
    // The normal run is offscreen: the rows run again in a child on a virtual display with a
    // session bus of its own, when the machine has both.
    void onTheDesktop() { runOnTheDesktop({QStringLiteral("arrivals")}); }

    void arrivals_data()
    {
        QTest::addColumn<QString>("job");
        QTest::newRow("a tab by Return: its page told by name, the tab selected, 2 of 3") << "tab-return";
        QTest::newRow("a tab by Space: its page told by name") << "tab-space";
        QTest::newRow("a pushed screen: its title named as the focus comes in") << "pushed";
        QTest::newRow("gone back: the page named as the focus comes back") << "popped";
        QTest::newRow("a server picked: home named once") << "pick-server";
        QTest::newRow("Автоматически picked: home named once") << "pick-auto";
        QTest::newRow("logged in by code: home named as the focus lands") << "log-in";
    }

    void arrivals()
    {
        QFETCH(QString, job);
        const std::unique_ptr<Bus> busHolder = openBus(QStringLiteral("a11y-pages"));
        if (!busHolder)
            return;
        const Bus& bus = *busHolder;
        Told told(bus);
        DemoClient client;
        QVERIFY(client.start(R"({"notices":[]})", job != QLatin1String("log-in")));
        MainWindow& window = *client.window;
        const Ref app = ourApplication(bus);
        QVERIFY(!app.service.isEmpty());
        RootView* root = window.root();
        const auto said = [&](qsizetype mark) { return told.since(mark).join(QStringLiteral("; ")); };
        // The notifications told since `mark` with this text.
        const auto notified = [&](qsizetype mark, const QString& text) {
            return told.since(mark).count(QStringLiteral("notification ") + text);
        };
        // Where the focus is, as the bus knows it, once it is told there.
        const auto focusTold = [&](qsizetype mark, QWidget* w) {
            const Node n = bus.node(refOf(app, w));
            return told.since(mark).contains(QStringLiteral("focus ") + n.role + u' ' + n.name);
        };

        if (job == QLatin1String("log-in")) {
            QTRY_VERIFY(root->login());
            if (!QApplication::focusWidget())
                key(Qt::Key_Tab);
            QVERIFY(tabTo(QStringLiteral("Почта")));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("me@example.com"));
            key(Qt::Key_Return);
            QTRY_COMPARE(readName(QApplication::focusWidget()), QStringLiteral("Код из письма"));
            const QStringList before = upPaths(bus, refOf(app, QApplication::focusWidget()), app);
            const qsizetype mark = told.mark();
            QTest::keyClicks(QApplication::focusWidget(), DemoService::demoCode);
            QTRY_VERIFY(root->tabs());
            MainTabs* tabs = root->tabs();
            WAIT_VERIFY(QApplication::focusWidget() && tabs->isAncestorOf(QApplication::focusWidget()) &&
                            focusTold(mark, QApplication::focusWidget()),
                        10000, qPrintable(said(mark)));
            // Orca speaks the named containers the focus came into: home, by its page's name.
            const Ref now = refOf(app, QApplication::focusWidget());
            QCOMPARE(newAncestors(bus, app, before, now),
                     QStringList{QStringLiteral("panel Защита, Не защищено")});
            QCOMPARE(notified(mark, QStringLiteral("Защита")), 0);
            return;
        }

        QTRY_VERIFY(root->tabs());
        MainTabs* tabs = root->tabs();
        if (!QApplication::focusWidget())
            QTest::keyClick(&window, Qt::Key_Tab);
        QTRY_VERIFY(QApplication::focusWidget());
        MainTabBar* bar = tabs->bar();

        if (job.startsWith(QLatin1String("tab-"))) {
            QWidget* serversTab = bar->button(int(MainTabs::Item::servers));
            QVERIFY(tabTo(QStringLiteral("Серверы"), QAccessible::PageTab));
            QCOMPARE(QApplication::focusWidget(), serversTab);
            const qsizetype mark = told.mark();
            key(job == QLatin1String("tab-return") ? Qt::Key_Return : Qt::Key_Space);
            QTRY_COMPARE(tabs->tab(), MainTabs::Item::servers);
            // The focus stays on the tab, so nothing else names the page: it is said, once.
            WAIT_VERIFY(notified(mark, QStringLiteral("Серверы")) == 1, 5000, qPrintable(said(mark)));
            QCOMPARE(QApplication::focusWidget(), serversTab);
            // The tab reads as a selected page tab, the second of three: the bar lists its
            // three tabs and nothing else (a reader counts the parent's children).
            const Ref tab = refOf(app, serversTab);
            const Node n = bus.node(tab);
            QCOMPARE(n.role, QStringLiteral("page tab"));
            QCOMPARE(n.name, QStringLiteral("Серверы"));
            QVERIFY(hasState(n, selected));
            const Ref list = bus.parent(tab);
            QCOMPARE(bus.node(list).role, QStringLiteral("page tab list"));
            QStringList siblings;
            for (const Ref& r : bus.children(list)) {
                const Node s = bus.node(r);
                siblings << s.role + u' ' + s.name +
                                (hasState(s, selected) ? QStringLiteral(" selected") : QString());
            }
            QCOMPARE(siblings, (QStringList{QStringLiteral("page tab Защита"),
                                            QStringLiteral("page tab Серверы selected"),
                                            QStringLiteral("page tab Настройки")}));
            return;
        }

        if (job == QLatin1String("pushed") || job == QLatin1String("popped")) {
            QVERIFY(tabTo(QStringLiteral("Настройки"), QAccessible::PageTab));
            key(Qt::Key_Return);
            QTRY_COMPARE(tabs->tab(), MainTabs::Item::settings);
            NavStack* stack = tabs->stack();
            QVERIFY(tabTo(QStringLiteral("Устройства")));
            QWidget* opener = QApplication::focusWidget();
            const QStringList atOpener = upPaths(bus, refOf(app, opener), app);
            qsizetype mark = told.mark();
            key(Qt::Key_Return);
            QTRY_COMPARE(stack->depth(), 2);
            QWidget* back = QApplication::focusWidget();
            QVERIFY(back && stack->top()->isAncestorOf(back));
            WAIT_VERIFY(focusTold(mark, back), 5000, qPrintable(said(mark)));
            if (job == QLatin1String("pushed")) {
                // Orca speaks the screen's panel, by its title, before "Назад".
                QCOMPARE(newAncestors(bus, app, atOpener, refOf(app, back)),
                         QStringList{QStringLiteral("panel Устройства")});
                QCOMPARE(notified(mark, QStringLiteral("Устройства")), 0);
                return;
            }
            const QStringList atBack = upPaths(bus, refOf(app, back), app);
            mark = told.mark();
            key(Qt::Key_Escape);
            QTRY_COMPARE(stack->depth(), 1);
            QTRY_COMPARE(QApplication::focusWidget(), opener);
            WAIT_VERIFY(focusTold(mark, opener), 5000, qPrintable(said(mark)));
            QCOMPARE(newAncestors(bus, app, atBack, refOf(app, opener)),
                     QStringList{QStringLiteral("panel Настройки")});
            return;
        }

        if (job.startsWith(QLatin1String("pick-"))) {
            QVERIFY(tabTo(QStringLiteral("Серверы"), QAccessible::PageTab));
            key(Qt::Key_Return);
            QTRY_COMPARE(tabs->tab(), MainTabs::Item::servers);
            const QString row = job == QLatin1String("pick-auto") ? QStringLiteral("Автоматически")
                                                                  : QStringLiteral("Германия");
            WAIT_VERIFY(tabTo(row), 10000, "no such server row");
            const Ref picked = refOf(app, QApplication::focusWidget());
            const QStringList atRow = upPaths(bus, picked, app);
            const qsizetype mark = told.mark();
            key(Qt::Key_Return);
            QTRY_COMPARE(tabs->tab(), MainTabs::Item::home);
            auto* home = qobject_cast<HomeView*>(tabs->stack()->top());
            QVERIFY(home);
            QTRY_COMPARE(QApplication::focusWidget(), home->parts().cardButton);
            WAIT_VERIFY(focusTold(mark, home->parts().cardButton), 5000, qPrintable(said(mark)));
            // The card is in home, which Orca names as the focus comes in; nothing else says
            // the page again.
            QCOMPARE(newAncestors(bus, app, atRow, refOf(app, home->parts().cardButton)),
                     QStringList{QStringLiteral("panel Защита, Не защищено")});
            QCOMPARE(notified(mark, QStringLiteral("Защита")), 0);
            // Orca reads that context against the control it read last, the picked row, and
            // drops it when the row no longer answers: the row is there until the focus
            // moves on.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(bus.property(picked, QStringLiteral("Name")).isEmpty(), false);
            key(Qt::Key_Tab);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QTRY_VERIFY(bus.property(picked, QStringLiteral("Name")).isEmpty());
            return;
        }
        QFAIL("no such job");
    }
};

QUIB_TEST_MAIN(TestReaderPages)
#include "tst_readerpages.moc"
