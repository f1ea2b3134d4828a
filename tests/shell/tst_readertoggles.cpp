// Controls that work in place, as a screen reader on the desktop meets them over the
// accessibility bus: a toggle keeps the focus and tells its new state, a button that waits
// while it works keeps the keyboard, and a warning card reads as an alert. Like tst_atspi,
// the offscreen run starts these again under a virtual display with a session bus:
//   QT_QPA_PLATFORM=offscreen build/tests/tests_shell tst_readertoggles
// or on a virtual display of your own:
//   xvfb-run -a dbus-run-session -- env QT_QPA_PLATFORM=xcb build/tests/tests_shell tst_readertoggles

#include "atspibus.h"
#include "common/desktoprun.h"
#include "common/testmain.h"
#include "shellfixture.h"

#include "common/awaittask.h"
#include "common/testsupport.h"
#include "fakeservice/demoservice.h"
#include "home/gamemodechip.h"
#include "home/gamemodeswitch.h"
#include "noticeviews/importantnoticehost.h"
#include "servers/refreshbutton.h"
#include "shell/maintabs.h"
#include "shell/mainwindow.h"
#include "shell/rootview.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusMetaType>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>

#include <memory>

namespace {

using namespace AtSpiBus;

// AT-SPI's role numbers (the bridge's role names are its own: "alert message").
constexpr uint alertRole = 2, dialogRole = 16;

} // namespace

class TestReaderToggles : public QObject
{
    Q_OBJECT

public:
    static void initMain() { qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"); }

private:
    // Every control that had the focus since it was made, but `own` and what holds it for `own`
    // (a container around it).
    struct FocusWatch
    {
        explicit FocusWatch(QObject* context)
        {
            m_watch = QObject::connect(qApp, &QApplication::focusChanged, context,
                                       [this](QWidget*, QWidget* now) { m_had << now; });
        }
        ~FocusWatch() { QObject::disconnect(m_watch); }
        QStringList others(QWidget* own) const
        {
            QStringList out;
            for (const QPointer<QWidget>& w : m_had)
                if (w && w != own && !w->isAncestorOf(own))
                    out << QString::fromLatin1(w->metaObject()->className()) + u' ' + readName(w);
            return out;
        }
        QList<QPointer<QWidget>> m_had;
        QMetaObject::Connection m_watch;
    };

private Q_SLOTS:
    void onTheDesktop()
    {
        runOnTheDesktop({QStringLiteral("gameModeToggle"), QStringLiteral("refreshKeepsTheFocus"),
                         QStringLiteral("noticeRole")});
    }

    // Space on the game-mode chip, twice: it reads as a toggle with its state, the reader
    // is told each new state, and the focus stays on it throughout (Orca speaks a checked
    // change only for the control that has the focus).
    void gameModeToggle()
    {
        const std::unique_ptr<Bus> bus = openBus(QStringLiteral("a11y-toggles"));
        if (!bus)
            return;
        Told told(*bus);
        DemoClient c;
        QVERIFY(c.start(R"({"notices":[]})"));
        ShellFixture& f = c.f;
        MainWindow& window = *c.window;
        const Ref app = ourApplication(*bus);
        QVERIFY(!app.service.isEmpty());
        auto* chip = window.findChild<GameModeChip*>();
        QVERIFY(chip);
        GameModeButton* button = chip->parts().button;
        button->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button));
        const Ref ref = refOf(app, button);
        const Node before = bus->node(ref);
        QCOMPARE(before.role, QStringLiteral("check box"));
        QCOMPARE(before.name, GameModeChip::titleText);
        // Checkable in its interface; Qt 6.4's bridge does not pass "checkable" on, and a
        // reader takes a check box for one by its role.
        QVERIFY(QAccessible::queryAccessibleInterface(button)->state().checkable);
        FocusWatch watch(this);
        for (int press = 0; press < 2; ++press) {
            const bool wasOn = button->on();
            QCOMPARE(hasState(bus->node(ref), checked), wasOn);
            const qsizetype mark = told.mark();
            key(Qt::Key_Space);
            QTRY_VERIFY(button->on() != wasOn && !chip->gameMode().busy());
            QVERIFY(f.service.drained());
            const QString heard =
                QStringLiteral("checked=%1 check box ").arg(wasOn ? 0 : 1) + GameModeChip::titleText;
            WAIT_VERIFY(told.since(mark).contains(heard), 5000,
                        qPrintable(told.since(mark).join(QStringLiteral("; "))));
            QCOMPARE(hasState(bus->node(ref), checked), !wasOn);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button));
            QVERIFY(hasState(bus->node(ref), focused));
        }
        QCOMPARE(f.fake().count(Endpoints::gamesSwitch), 2);
        QVERIFY2(watch.others(button).isEmpty(), qPrintable(watch.others(button).join(QStringLiteral("; "))));
    }

    // Return on the server list's refresh: the button waits disabled while the list is read
    // again, and the keyboard comes back to it, never passing to another control.
    void refreshKeepsTheFocus()
    {
        const std::unique_ptr<Bus> bus = openBus(QStringLiteral("a11y-toggles"));
        if (!bus)
            return;
        Told told(*bus);
        DemoClient c;
        QVERIFY(c.start(R"({"notices":[]})"));
        ShellFixture& f = c.f;
        MainWindow& window = *c.window;
        const Ref app = ourApplication(*bus);
        QVERIFY(!app.service.isEmpty());
        window.root()->tabs()->setTab(MainTabs::Item::servers);
        RefreshButton* button = nullptr;
        QTRY_VERIFY((button = window.findChild<RefreshButton*>()) && button->isVisible());
        QVERIFY(f.service.drained());
        button->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button));
        const QString name = readName(button);
        f.fake().queue(Endpoints::profiles, FakeService::Reply::held(FakeService::Reply::json(
                                                R"({"profiles":[{"name":"🇩🇪 Берлин"}]})")));
        FocusWatch watch(this);
        const qsizetype mark = told.mark();
        key(Qt::Key_Return);
        QTRY_COMPARE(f.fake().heldCount(), 1);
        QVERIFY(button->refreshing() && !button->isEnabled());
        // While it waits, what holds the focus reads as the button.
        WAIT_VERIFY(told.since(mark).contains(QStringLiteral("focus filler ") + name) ||
                        told.since(mark).contains(QStringLiteral("focus panel ") + name),
                    5000, qPrintable(told.since(mark).join(QStringLiteral("; "))));
        f.fake().release();
        QTRY_VERIFY(!button->refreshing() && f.service.drained());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button));
        WAIT_VERIFY(told.since(mark).contains(QStringLiteral("focus push button ") + name), 5000,
                    qPrintable(told.since(mark).join(QStringLiteral("; "))));
        QVERIFY2(watch.others(button).isEmpty(), qPrintable(watch.others(button).join(QStringLiteral("; "))));
        // Nothing but the button, and what held the focus for it in its name, was a stop.
        QStringList stops;
        for (const QString& line : told.since(mark))
            if (line.startsWith(QLatin1String("focus ")) && !line.endsWith(name))
                stops << line;
        QVERIFY2(stops.isEmpty(), qPrintable(stops.join(QStringLiteral("; "))));
    }

    // The important notice's card: a warning reads as an alert (Orca names it so as the
    // focus's ancestor, and reads a showing alert out).
    void noticeRole()
    {
        const std::unique_ptr<Bus> bus = openBus(QStringLiteral("a11y-toggles"));
        if (!bus)
            return;
        DemoClient c;
        QVERIFY(c.start(warnNotice()));
        const Ref app = ourApplication(*bus);
        QVERIFY(!app.service.isEmpty());
        awaitTask(c.model->loadNotices());
        ImportantNoticeHost* host = c.window->root()->noticeHost();
        QTRY_VERIFY(host && host->card());
        const Node card = bus->node(refOf(app, host->card()));
        const QDBusMessage role = bus->call(card.ref, accessible, QStringLiteral("GetRole"));
        QCOMPARE(role.arguments().value(0).toUInt(), alertRole);
        QVERIFY(role.arguments().value(0).toUInt() != dialogRole);
        QCOMPARE(card.name, QStringLiteral("Работы на сервере"));
        QCOMPARE(card.description, QStringLiteral("Ночью возможны перерывы"));
        QVERIFY(hasState(card, modal));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(host->parts().ok));
    }
};

QUIB_TEST_MAIN(TestReaderToggles)
#include "tst_readertoggles.moc"
