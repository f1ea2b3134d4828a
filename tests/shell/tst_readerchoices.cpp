// Lists of choices as a screen reader meets them over the accessibility bus: the server
// list and a picker's popover list. The current choice reads as checked and selected, each
// choice has its place in its list ("1 of 31"), the popover opens on its current option and
// closes back onto its capsule without the window being activated again. Runs under a
// virtual display with a session bus, as tst_atspi does; by hand:
//   QT_QPA_PLATFORM=offscreen build/tests/tests_shell tst_readerchoices

#include "atspibus.h"
#include "common/desktoprun.h"
#include "common/testmain.h"
#include "common/testsupport.h"
#include "shellfixture.h"

#include "core/profiles.h"
#include "design/kit/quibchoice.h"
#include "design/kit/quibchoicepopup.h"
#include "servers/serverrow.h"
#include "servers/serversview.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QPushButton>
#include <QTest>

namespace {

using namespace AtSpiBus;

// Windows a reader is told are activated (a reader announces the window again on each).
class WindowActivations : public QObject
{
    Q_OBJECT
public:
    explicit WindowActivations(const Bus& bus)
    {
        listen(bus, this, SLOT(onActivate(QDBusMessage)), QStringLiteral("org.a11y.atspi.Event.Window"),
               {"Activate"}, {"window:activate"});
    }
    int count() const { return m_count; }

private Q_SLOTS:
    void onActivate(const QDBusMessage&) { ++m_count; }

private:
    int m_count = 0;
};

Profile numberedServer(int i)
{
    // Servers without a country: a group each, sorted by name.
    Profile p;
    p.name = QStringLiteral("Узел %1").arg(i, 4, 10, QChar(u'0'));
    p.protocol = QStringLiteral("awg");
    p.address = QStringLiteral("203.0.113.1");
    p.port = 443;
    return p;
}

} // namespace

class TestReaderChoices : public QObject
{
    Q_OBJECT

public:
    static void initMain() { qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"); }

private:
    static Ref refOf(const Ref& app, QAccessibleInterface* iface)
    {
        return Ref{app.service, QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/") +
                                                QString::number(QAccessible::uniqueId(iface)))};
    }

    static int indexInParent(const Bus& bus, const Ref& r)
    {
        const QDBusMessage m = bus.call(r, accessible, QStringLiteral("GetIndexInParent"));
        return m.arguments().isEmpty() ? -1 : m.arguments().first().toInt();
    }

    static int childCount(const Bus& bus, const Ref& r)
    {
        return bus.property(r, QStringLiteral("ChildCount")).toInt();
    }

    // "N of M" as Orca counts it: past 100 children the element's index among its parent's
    // children and their count; else its place among the children that are no separators.
    static QString position(const Bus& bus, const Ref& r)
    {
        const Ref up = bus.parent(r);
        const int count = childCount(bus, up);
        if (count > 100)
            return QStringLiteral("%1 of %2").arg(indexInParent(bus, r) + 1).arg(count);
        int at = -1, of = 0;
        for (const Ref& child : bus.children(up)) {
            if (bus.node(child).role == QLatin1String("separator"))
                continue;
            if (child.path.path() == r.path.path())
                at = of;
            ++of;
        }
        return at < 0 ? QStringLiteral("not among its parent's children")
                      : QStringLiteral("%1 of %2").arg(at + 1).arg(of);
    }

    // The node as a reader speaks it: role, name, checked and selected.
    static QString spoken(const Node& n)
    {
        QString line = n.role + QStringLiteral(" \"") + n.name + u'"';
        if (hasState(n, checked))
            line += QStringLiteral(" checked");
        if (hasState(n, selected))
            line += QStringLiteral(" selected");
        return line;
    }

private Q_SLOTS:
    void serversOnTheDesktop() { runOnTheDesktop({QStringLiteral("serverList")}, QSize(1280, 900)); }
    void pickerOnTheDesktop() { runOnTheDesktop({QStringLiteral("pickerList")}, QSize(1280, 900)); }

    // The server list: the automatic row and every country row are items of one list a
    // reader counts, built or not; the current one reads as checked and selected.
    void serverList_data()
    {
        QTest::addColumn<int>("servers");
        QTest::addColumn<int>("current"); // -1: the automatic choice
        QTest::newRow("short list, the automatic choice current") << 5 << -1;
        // Far rows are not built: a reader still counts them, and the current one far down
        // the list reads as checked from what the screen says of it.
        QTest::newRow("long list, a far server current") << 300 << 250;
    }
    void serverList()
    {
        QFETCH(int, servers);
        QFETCH(int, current);
        const std::unique_ptr<Bus> busHolder = openBus(QStringLiteral("a11y-choices"));
        if (!busHolder)
            return;
        const Bus& bus = *busHolder;
        ShellFixture f;
        auto model = f.make();
        QList<Profile> list;
        for (int i = 0; i < servers; ++i)
            list << numberedServer(i);
        model->setProfiles(list);
        if (current >= 0)
            model->setSelected(numberedServer(current).name);
        ServersView view(*model, {});
        view.setWindowTitle(QStringLiteral("QUIB"));
        view.resize(440, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QVERIFY(view.builtRows() < servers || servers < 100);
        ServerRow* automatic = view.parts().automatic;
        automatic->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(automatic->hasFocus());

        const Ref app = ourApplication(bus);
        QVERIFY(!app.service.isEmpty());
        const Ref first = refOf(app, QAccessible::queryAccessibleInterface(automatic));
        const Node automaticNode = bus.node(first);
        const QString automaticName = QStringLiteral("list item \"Автоматически, Самый быстрый сервер\"");
        QCOMPARE(spoken(automaticNode),
                 current < 0 ? automaticName + QStringLiteral(" checked selected") : automaticName);
        QVERIFY(hasState(automaticNode, focused));
        const Node listNode = bus.node(bus.parent(first));
        QCOMPARE(spoken(listNode), QStringLiteral("list \"Серверы\""));
        // Orca's "N of M" (it counts the parent's children).
        QCOMPARE(position(bus, first), QStringLiteral("1 of %1").arg(servers + 1));
        if (current < 0)
            return;
        // The current server, far down the list: its item, by its place in the list.
        const QDBusMessage at =
            bus.call(listNode.ref, accessible, QStringLiteral("GetChildAtIndex"), {current + 1});
        QVERIFY(!at.arguments().isEmpty());
        Ref item;
        qvariant_cast<QDBusArgument>(at.arguments().first()) >> item;
        QCOMPARE(
            spoken(bus.node(item)),
            QStringLiteral("list item \"%1, 1 сервер\" checked selected").arg(numberedServer(current).name));
        QCOMPARE(position(bus, item), QStringLiteral("%1 of %2").arg(current + 2).arg(servers + 1));
        // Its row built (the focus goes to it) is the same item, at the same place.
        ServerRow* row = view.countryRow(numberedServer(current).name);
        QVERIFY(row);
        row->setFocus(Qt::TabFocusReason);
        const Ref built = refOf(app, QAccessible::queryAccessibleInterface(row));
        QCOMPARE(spoken(bus.node(built)), spoken(bus.node(item)));
        QCOMPARE(position(bus, built), QStringLiteral("%1 of %2").arg(current + 2).arg(servers + 1));
    }

    // A picker's list opens on its current option, told as focused with its state and
    // place, and closes (by Escape or a pick) back onto the capsule with no window
    // activated on the way: a reader announces a window activated as one come anew.
    void pickerList_data()
    {
        QTest::addColumn<bool>("pick");
        QTest::newRow("closed by Escape") << false;
        QTest::newRow("closed by a pick") << true;
    }
    void pickerList()
    {
        QFETCH(bool, pick);
        const std::unique_ptr<Bus> busHolder = openBus(QStringLiteral("a11y-choices"));
        if (!busHolder)
            return;
        const Bus& bus = *busHolder;
        Told told(bus);
        WindowActivations activations(bus);
        QWidget window;
        window.setWindowTitle(QStringLiteral("QUIB"));
        window.resize(440, 500);
        auto* before = new QPushButton(QStringLiteral("До"), &window);
        before->setGeometry(20, 20, 100, 30);
        QString value = QStringLiteral("brand");
        auto* choice = new QuibChoice(
            QStringLiteral("Тема"), value,
            {{QStringLiteral("auto"), QStringLiteral("Авто")},
             {QStringLiteral("light"), QStringLiteral("Светлая")},
             {QStringLiteral("dark"), QStringLiteral("Тёмная")},
             {QStringLiteral("brand"), QStringLiteral("Фирменная")}},
            [&value](const QString& key) { value = key; }, &window);
        choice->move(200, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const Ref app = ourApplication(bus);
        QVERIFY(!app.service.isEmpty());
        choice->setFocus(Qt::TabFocusReason);
        WAIT_VERIFY(told.since(0).contains(QStringLiteral("focus combo box Тема")), 5000,
                    qPrintable(told.since(0).join(QStringLiteral("; "))));

        const qsizetype opening = told.mark();
        const int activatedBefore = activations.count();
        QTest::keyClick(choice, Qt::Key_Space);
        QTRY_VERIFY(choice->isOpen());
        // The last focus a reader is told is the current option's.
        const auto lastFocus = [&](qsizetype from) {
            QString last;
            for (const QString& line : told.since(from))
                if (line.startsWith(QLatin1String("focus ")))
                    last = line;
            return last;
        };
        WAIT_VERIFY(lastFocus(opening) == QStringLiteral("focus list item Фирменная"), 5000,
                    qPrintable(told.since(opening).join(QStringLiteral("; "))));
        QWidget* list = choice->popup()->parts().list;
        QAccessibleInterface* focusedItem = QAccessible::queryAccessibleInterface(list)->focusChild();
        QVERIFY(focusedItem);
        const Ref item = refOf(app, focusedItem);
        const Node itemNode = bus.node(item);
        QCOMPARE(spoken(itemNode), QStringLiteral("list item \"Фирменная\" checked selected"));
        QVERIFY(hasState(itemNode, focused));
        QCOMPARE(spoken(bus.node(bus.parent(item))), QStringLiteral("list \"Тема\""));
        QCOMPARE(position(bus, item), QStringLiteral("4 of 4"));
        // Another option reads as not checked.
        QTest::keyClick(list, Qt::Key_Up);
        WAIT_VERIFY(lastFocus(opening) == QStringLiteral("focus list item Тёмная"), 5000,
                    qPrintable(told.since(opening).join(QStringLiteral("; "))));
        QCOMPARE(spoken(bus.node(refOf(app, QAccessible::queryAccessibleInterface(list)->focusChild()))),
                 QStringLiteral("list item \"Тёмная\""));

        const qsizetype closing = told.mark();
        QTest::keyClick(list, pick ? Qt::Key_Return : Qt::Key_Escape);
        QTRY_VERIFY(!choice->isOpen());
        QTRY_VERIFY(choice->hasFocus());
        QCOMPARE(value, pick ? QStringLiteral("dark") : QStringLiteral("brand"));
        WAIT_VERIFY(lastFocus(closing) == QStringLiteral("focus combo box Тема"), 5000,
                    qPrintable(told.since(closing).join(QStringLiteral("; "))));
        // Give a late activation its turn to come: the reader's own round trip.
        QVERIFY(!bus.node(refOf(app, QAccessible::queryAccessibleInterface(choice))).role.isEmpty());
        QCOMPARE(activations.count(), activatedBefore);
        QCOMPARE(readName(QApplication::focusWidget()), QStringLiteral("Тема"));
    }
};

QUIB_TEST_MAIN(TestReaderChoices)
#include "tst_readerchoices.moc"
