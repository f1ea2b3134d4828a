// The home screen, and a keyboard user's round through the other screens, as a screen
// reader on the desktop sees them: over the accessibility bus, through Qt's bridge. That
// needs a desktop platform and the bus: from the offscreen run the test starts itself
// again under a virtual display with a session bus of its own (or skips, with the
// reason, where the machine has neither). By hand, as ctest runs it:
//   QT_QPA_PLATFORM=offscreen build/tests/tests_shell tst_atspi
// or straight on a virtual display of your own:
//   xvfb-run -a dbus-run-session -- env QT_QPA_PLATFORM=xcb build/tests/tests_shell tst_atspi

#include "atspibus.h"
#include "common/desktoprun.h"
#include "common/testmain.h"
#include "shellfixture.h"

#include "account/approvedview.h"
#include "account/linkdeviceview.h"
#include "common/awaittask.h"
#include "common/handclock.h"
#include "core/l10n.h"
#include "design/controls/focushalo.h"
#include "design/controls/quibbackbutton.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/spinnerwheel.h"
#include "design/kit/askcenter.h"
#include "design/kit/busyglassbutton.h"
#include "design/kit/focushold.h"
#include "design/kit/focusscope.h"
#include "design/kit/navstack.h"
#include "design/kit/quibaskhost.h"
#include "design/kit/quibchoice.h"
#include "design/kit/quibchoicepopup.h"
#include "design/kit/quiblist.h"
#include "design/kit/settingschoice.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsrowlabel.h"
#include "design/motion/quibtransitionlayer.h"
#include "design/motion/revealslot.h"
#include "fakeservice/demoservice.h"
#include "games/appsview.h"
#include "games/iconcache.h"
#include "home/homeview.h"
#include "login/loginview.h"
#include "noticeviews/bugreportview.h"
#include "noticeviews/importantnoticehost.h"
#include "noticeviews/noticesview.h"
#include "noticeviews/segmentedpicker.h"
#include "noticeviews/updaterequiredview.h"
#include "platform/announcer.h"
#include "platform/atspistates.h"
#include "platform/preferences.h"
#include "platform/urlopener.h"
#include "settings/devicesview.h"
#include "settings/inviteview.h"
#include "settings/multihopview.h"
#include "settings/unlinkbutton.h"
#include "shell/maintabbar.h"
#include "shell/mainwindow.h"
#include "shell/rootview.h"
#include "support/connectiondoctor.h"
#include "support/doctorview.h"
#include "support/lanproxyview.h"
#include "traffic/splitmodel.h"
#include "traffic/splittunnel.h"
#include "traffic/splitview.h"

#include "common/testsupport.h"
#include "shell/maintabs.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

using namespace AtSpiBus;

// A reader as it reads announcements: it keeps the name of each element it has read and
// reads it again only after a name change (as screen readers do), and reads out a
// notification that shows. Events are read in their order, as they come, or, when it is
// late (as a reader in its own process may be), only when asked what it read.
class CachingReader : public QObject
{
    Q_OBJECT
public:
    explicit CachingReader(const Bus& bus) : m_bus(bus)
    {
        listen(bus, this, SLOT(onEvent(QDBusMessage)), QStringLiteral("org.a11y.atspi.Event.Object"),
               {"StateChanged", "PropertyChange"},
               {"object:state-changed:showing", "object:property-change:accessible-name"});
    }

    void setLate(bool late) { m_late = late; }

    // Every name change seen so far for the element at `path`.
    int nameChanges(const QString& path) const { return m_nameChanges.value(path); }

    qsizetype mark()
    {
        read();
        return m_said.size();
    }

    // What it read out since `from`.
    QStringList since(qsizetype from)
    {
        read();
        return m_said.mid(from);
    }

private Q_SLOTS:
    void onEvent(const QDBusMessage& m)
    {
        const QVariantList args = m.arguments();
        if (args.size() < 4)
            return;
        const QString kind = args[0].toString();
        if (m.member() == QLatin1String("PropertyChange") && kind == QLatin1String("accessible-name")) {
            ++m_nameChanges[m.path()];
            // The new name when the event carries it; else the kept one is dropped and read
            // again when next needed.
            const QVariant data = qvariant_cast<QDBusVariant>(args[3]).variant();
            m_events << Event{Ref{m.service(), QDBusObjectPath(m.path())}, true,
                              data.typeId() == QMetaType::QString ? std::optional(data.toString())
                                                                  : std::nullopt};
        } else if (m.member() == QLatin1String("StateChanged") && kind == QLatin1String("showing") &&
                   args[1].toInt()) {
            m_events << Event{Ref{m.service(), QDBusObjectPath(m.path())}, false, {}};
        }
        // Read at once, as a reader does: a name asked for later may be a later one.
        if (!m_late)
            read();
    }

private:
    struct Event
    {
        Ref source;
        bool rename; // else: the element shows
        std::optional<QString> name;
    };

    // Reads the events that came, in order. Asking the bus runs the event loop, which may
    // bring more: they wait their turn.
    void read()
    {
        if (m_reading)
            return;
        m_reading = true;
        while (m_read < m_events.size()) {
            const Event e = m_events[m_read++];
            const QString path = e.source.path.path();
            if (e.rename) {
                if (e.name)
                    m_names.insert(path, *e.name);
                else
                    m_names.remove(path);
                continue;
            }
            if (!m_roles.contains(path)) {
                const QDBusMessage role = m_bus.call(e.source, accessible, QStringLiteral("GetRoleName"));
                m_roles.insert(path,
                               role.arguments().isEmpty() ? QString() : role.arguments().first().toString());
            }
            const QString role = m_roles.value(path);
            if (role != QLatin1String("notification") && role != QLatin1String("alert"))
                continue;
            if (!m_names.contains(path))
                m_names.insert(path, m_bus.property(e.source, QStringLiteral("Name")));
            m_said << m_names.value(path);
        }
        m_reading = false;
    }

    const Bus& m_bus;
    QList<Event> m_events;
    qsizetype m_read = 0;
    bool m_reading = false;
    bool m_late = false;
    QHash<QString, QString> m_names, m_roles;
    QHash<QString, int> m_nameChanges;
    QStringList m_said;
};

// Rows drawn as plain lines of one height.
class PlainRows final : public QuibListRows
{
public:
    int height(const QModelIndex&, int) const override { return 40; }
    bool uniform() const override { return true; }
    bool cheap() const override { return true; }
    void paint(QPainter& painter, const QRect& rect, const QModelIndex& index, State) const override
    {
        painter.drawText(rect, index.data().toString());
    }
};

// A window whose Tab stays in it through FocusScope, as the client's layers do.
class TabLayer : public QWidget
{
protected:
    bool focusNextPrevChild(bool next) override
    {
        return FocusScope::cycle(this, next) || QWidget::focusNextPrevChild(next);
    }
};

// The screen of type T on top of a stack: the top itself or inside it.
template <class T> T* screenOf(QWidget* top)
{
    auto* screen = qobject_cast<T*>(top);
    return screen || !top ? screen : top->findChild<T*>();
}

// How long a step waits for the fake service's answer and the screen it brings: a loaded
// sanitizer run can take seconds to give it.
constexpr int answerWait = 30000;

} // namespace

class TestAtSpi : public QObject
{
    Q_OBJECT

public:
    static void initMain() { qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"); }

private:
    // Our application among the registry's.
    static void ourApp(const Bus& bus, Ref& app)
    {
        app = ourApplication(bus);
        QVERIFY2(!app.service.isEmpty(), "our application is not on the accessibility bus");
    }

    // What is wrong with the focus as a reader and the keyboard meet it: over the bus one
    // element has it, shows and has a name; in the process it is on `screen` and shows.
    QString focusFault(const Bus& bus, const Ref& app, QWidget* screen)
    {
        QWidget* w = QApplication::focusWidget();
        if (!w)
            return QStringLiteral("nothing has the focus");
        if (!w->isVisible() || !screen || !screen->isAncestorOf(w))
            return QStringLiteral("the focus is off the screen in front, on ") +
                   w->metaObject()->className() + u' ' + readName(w);
        // The element of the focused control, straight by its path, and then up to the
        // application: each parent lists it, so a reader walking down meets it.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        const Ref at{app.service, QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/") +
                                                  QString::number(QAccessible::uniqueId(iface)))};
        const Node n = bus.node(at);
        const QString what = n.role + QStringLiteral(" \"") + n.name + u'"';
        if (!hasState(n, focused))
            return QStringLiteral("the focused control does not read as focused: ") + what;
        if (!hasState(n, showing))
            return QStringLiteral("the focused element is not showing: ") + what;
        if (n.name.trimmed().isEmpty())
            return QStringLiteral("the focused element has no name: ") + what;
        Ref child = at;
        for (int depth = 0; child.path.path() != app.path.path(); ++depth) {
            const Ref up = bus.parent(child);
            const QList<Ref> siblings = up.path.path().isEmpty() ? QList<Ref>() : bus.children(up);
            const bool listed = std::any_of(siblings.begin(), siblings.end(),
                                            [&](const Ref& r) { return r.path.path() == child.path.path(); });
            if (!listed || depth > 100)
                return QStringLiteral("the focused element is not in the reader's tree: ") + what;
            child = up;
        }
        return {};
    }

    // The client's window shown and active, as a user meets it once the splash is over.
    [[nodiscard]] static bool showClient(MainWindow& window)
    {
        window.show();
        window.root()->finishSplash();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

private Q_SLOTS:
    // The normal run is offscreen: there the tests over the bus run again in a child on a
    // virtual display with a session bus of its own, when the machine has both.
    void onTheDesktop()
    {
        runOnTheDesktop(
            {QStringLiteral("homeOverTheBus"), QStringLiteral("keyboardWalk"), QStringLiteral("jobs")});
    }

    // What the controls tell a reader over the bus, in a run of their own.
    void statesOnTheDesktop() { runOnTheDesktop({QStringLiteral("readerStates")}); }

    // The announcements over the bus, in a run of their own.
    void announcedOnTheDesktop() { runOnTheDesktop({QStringLiteral("announcements")}); }

    void homeOverTheBus()
    {
        const std::unique_ptr<Bus> busHolder = openBus(QStringLiteral("a11y-test"));
        if (!busHolder)
            return;
        const Bus& bus = *busHolder;
        ShellFixture f;
        auto model = f.make();
        model->setVpnKnown(true);
        model->feed(QJsonObject{{"state", "offline"}});
        const QString berlin = QStringLiteral("🇩🇪 Берлин");
        model->setProfiles({profileNamed(berlin)});
        model->setProbe({{berlin, probeResult(42, std::nullopt, berlin)}});
        MainTabs tabs(*model);
        tabs.setWindowTitle(QStringLiteral("QUIB"));
        tabs.resize(440, 900);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        QVERIFY(f.service.drained());

        Ref app;
        ourApp(bus, app);
        QVERIFY(!app.service.isEmpty());
        QList<Node> nodes;
        bus.walk(app, 0, nodes);
        QStringList lines;
        const Node* power = nullptr;
        for (const Node& n : nodes) {
            if (!hasState(n, showing) || (n.name.trimmed().isEmpty() && !hasState(n, focusable)))
                continue;
            QString line =
                QString(n.depth * 2, QLatin1Char(' ')) + n.role + QStringLiteral(" \"") + n.name + u'"';
            if (!n.description.isEmpty())
                line += QStringLiteral(" (") + n.description + u')';
            if (hasState(n, checked))
                line += QStringLiteral(" checked");
            if (hasState(n, selected))
                line += QStringLiteral(" selected");
            if (hasState(n, busy))
                line += QStringLiteral(" busy");
            if (hasState(n, focusable))
                line += QStringLiteral(" focusable");
            lines << line;
            if (n.role == QStringLiteral("check box") && n.name == QStringLiteral("Защита"))
                power = &n;
        }
        QFile dump(testOutputDir() + QStringLiteral("/atspi-home-off.txt"));
        if (dump.open(QIODevice::WriteOnly))
            dump.write(lines.join(u'\n').toUtf8() + '\n');
        qInfo().noquote() << lines.join(u'\n');

        QVERIFY2(power, "no toggle named Защита");
        QCOMPARE(power->description, QStringLiteral("Выключена"));
        QVERIFY(hasState(*power, focusable));
        const auto has = [&](const QString& line) {
            return std::any_of(lines.begin(), lines.end(),
                               [&](const QString& l) { return l.trimmed() == line; });
        };
        QVERIFY(has(QStringLiteral("page tab \"Защита\" selected focusable")));
        // A row the block paints itself is a button of its own.
        QVERIFY(has(QStringLiteral("push button \"Германия, Пинг 42 миллисекунды\" focusable")));
        // Its default action over the bus connects.
        bus.call(power->ref, "org.a11y.atspi.Action", QStringLiteral("DoAction"), {0});
        QTRY_COMPARE(model->connectCalls, 1);
    }
    // A new user's round by keys alone, followed over the bus at every step: log in by
    // code, meet an important notice, put an update off, pick a theme, let a device in
    // (leaving with "Готово" and with Escape), unlink a device and sign out.
    void keyboardWalk()
    {
        const std::unique_ptr<Bus> busHolder = openBus(QStringLiteral("a11y-test"));
        if (!busHolder)
            return;
        const Bus& bus = *busHolder;
        ShellFixture f;
        DemoService demo(f.fake());
        demo.setLoggedIn(false);
        demo.setStepMs(0);
        // What each step needs, set here rather than taken from the demo's defaults.
        f.fake().on(Endpoints::notices, FakeService::Reply::json(R"({"notices":[]})"));
        auto devices = std::make_shared<QJsonArray>(QJsonArray{
            QJsonObject{{"hwid", "this"}, {"name", "Этот компьютер"}, {"type", "linux"}, {"current", true}},
            QJsonObject{{"hwid", "p8"}, {"name", "Pixel 8"}, {"type", "android"}}});
        f.fake().on(Endpoints::devices, [devices](const FakeService::Request&) {
            return FakeService::Reply::json(compactJson({{"devices", *devices}, {"limit", 5}}));
        });
        f.fake().on(Endpoints::deviceRemove, [devices](const FakeService::Request& r) {
            const QString hwid =
                QJsonDocument::fromJson(r.body).object().value(QStringLiteral("hwid")).toString();
            for (qsizetype i = devices->size() - 1; i >= 0; --i)
                if (devices->at(i).toObject().value(QStringLiteral("hwid")).toString() == hwid)
                    devices->removeAt(i);
            return FakeService::Reply::json(compactJson({{"devices", *devices}, {"limit", 5}}));
        });
        auto model = f.make<OpenModel>();
        awaitTask(model->refreshStatus());
        MainWindow window(*model, f.defaults.store(), f.desktop, 900);
        QVERIFY(showClient(window));
        Ref app;
        ourApp(bus, app);
        QVERIFY(!app.service.isEmpty());
        RootView* root = window.root();
        // What is wrong with the focus on `screen`, once it has had time to settle.
        const auto fault = [&](QWidget* screen) {
            QString why;
            const auto settled = [&] {
                why = focusFault(bus, app, screen);
                return why.isEmpty();
            };
            return QTest::qWaitFor(settled, 5000) ? QString() : why;
        };
#define STEP(screen)                                                                                         \
    do {                                                                                                     \
        const QString why = fault(screen);                                                                   \
        QVERIFY2(why.isEmpty(), qPrintable(why));                                                            \
    } while (false)

        // Log in by code.
        LoginView* login = nullptr;
        QTRY_VERIFY((login = root->login()));
        if (!QApplication::focusWidget())
            key(Qt::Key_Tab);
        QVERIFY(tabTo(QStringLiteral("Почта")));
        STEP(login);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("me@example.com"));
        key(Qt::Key_Return);
        QTRY_COMPARE(readName(QApplication::focusWidget()), QStringLiteral("Код из письма"));
        STEP(login);
        QTest::keyClicks(QApplication::focusWidget(), DemoService::demoCode);
        QTRY_VERIFY(root->tabs());
        STEP(root->tabs());

        // An important notice: the card has the keyboard; Escape closes it.
        f.fake().on(Endpoints::notices,
                    FakeService::Reply::json(
                        compactJson({{"notices", QJsonArray{QJsonObject{{"id", "w1"},
                                                                        {"at", "2026-12-01T10:00:00Z"},
                                                                        {"title", "Работы на сервере"},
                                                                        {"text", "Ночью возможны перерывы"},
                                                                        {"level", "warn"},
                                                                        {"seen", false}}}}})));
        awaitTask(model->loadNotices());
        QTRY_VERIFY(root->noticeHost() && root->noticeHost()->card());
        STEP(root->noticeHost()->card());
        QCOMPARE(readName(QApplication::focusWidget()), QStringLiteral("Понятно"));
        key(Qt::Key_Escape);
        QTRY_VERIFY(!root->noticeHost()->card());
        STEP(root->tabs());

        // The update screen: both answers reached by Tab; "Позже" puts it off.
        model->feed(updateRequired());
        QTRY_VERIFY(root->updateView());
        STEP(root->updateView());
        QVERIFY(tabTo(QStringLiteral("Обновить QUIB")));
        QVERIFY(tabTo(QStringLiteral("Позже")));
        key(Qt::Key_Return);
        QTRY_VERIFY(!root->updateView());
        STEP(root->tabs());

        // Pick a theme from the settings' list.
        QVERIFY(tabTo(QStringLiteral("Настройки")));
        key(Qt::Key_Space);
        QTRY_COMPARE(root->tabs()->tab(), MainTabs::Item::settings);
        QVERIFY(tabTo(QStringLiteral("Тема")));
        auto* theme = qobject_cast<QuibChoice*>(QApplication::focusWidget());
        QVERIFY(theme);
        const QString themeBefore = Prefs::theme.value();
        key(Qt::Key_Space);
        QTRY_VERIFY(theme->popup());
        STEP(theme->popup());
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QTRY_VERIFY(!theme->popup());
        QVERIFY(Prefs::theme.value() != themeBefore);
        STEP(root->tabs());

        // Let a device in from the account card; leave with "Готово", then with Escape.
        NavStack* stack = root->tabs()->stack();
        for (const bool approve : {true, false}) {
            QVERIFY(tabTo(QStringLiteral("Вход по QR")));
            key(Qt::Key_Return);
            QTRY_COMPARE(stack->depth(), 2);
            STEP(stack->top());
            if (approve) {
                LinkDeviceView* link = screenOf<LinkDeviceView>(stack->top());
                QVERIFY(link);
                QTRY_COMPARE(readName(QApplication::focusWidget()), QStringLiteral("Код входа"));
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abcd2345"));
                key(Qt::Key_Return);
                // Each step tabs once what gates it is there: the service has answered and
                // the screen shows what the answer brings.
                WAIT_VERIFY(f.fake().count(Endpoints::deviceLoginInfo) == 1 &&
                                f.service.core->openExchanges() == 0 &&
                                FocusScope::tabbable(link->parts().allow),
                            answerWait, "the code's answer and the approval did not come");
                QVERIFY(tabTo(QStringLiteral("Разрешить вход")));
                key(Qt::Key_Return);
                WAIT_VERIFY(f.fake().count(Endpoints::deviceLoginApprove) == 1 &&
                                f.service.core->openExchanges() == 0 && link->parts().approved &&
                                link->parts().approved->isVisible(),
                            answerWait, "the approval's answer and the confirmation did not come");
                QVERIFY(tabTo(QStringLiteral("Готово")));
                STEP(stack->top());
                key(Qt::Key_Return);
            } else {
                key(Qt::Key_Escape);
            }
            QTRY_COMPARE(stack->depth(), 1);
            STEP(root->tabs());
        }

        // Unlink a device: the question starts on "Отмена"; Shift+Tab and Return unlink.
        QVERIFY(tabTo(QStringLiteral("Устройства")));
        key(Qt::Key_Return);
        QTRY_COMPARE(stack->depth(), 2);
        DevicesView* devicesView = screenOf<DevicesView>(stack->top());
        QVERIFY(devicesView);
        WAIT_VERIFY(settingstest::unlinkButton(devicesView, QStringLiteral("p8")) &&
                        FocusScope::tabbable(settingstest::unlinkButton(devicesView, QStringLiteral("p8"))),
                    answerWait, "the list of devices did not come");
        QVERIFY(tabTo(QStringLiteral("Отвязать Pixel 8")));
        key(Qt::Key_Return);
        QTRY_VERIFY(window.askHost()->card() && AskCenter::shared().current());
        STEP(window.askHost()->card());
        QCOMPARE(readName(QApplication::focusWidget()), QStringLiteral("Отмена"));
        key(Qt::Key_Backtab);
        QCOMPARE(readName(QApplication::focusWidget()), QStringLiteral("Отвязать"));
        key(Qt::Key_Return);
        QTRY_COMPARE(f.fake().count(Endpoints::deviceRemove), 1);
        STEP(root->tabs());
        key(Qt::Key_Escape);
        QTRY_COMPARE(stack->depth(), 1);

        // Sign out: the login screen's field has the focus, nothing of the dialog is left.
        QVERIFY(tabTo(QStringLiteral("Выйти из аккаунта")));
        key(Qt::Key_Return);
        QTRY_VERIFY(AskCenter::shared().current());
        key(Qt::Key_Backtab);
        QCOMPARE(readName(QApplication::focusWidget()), QStringLiteral("Выйти"));
        key(Qt::Key_Return);
        QTRY_VERIFY(root->login());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(root->login()->parts().email));
        STEP(root->login());
#undef STEP
    }

    // What a reader needs to know of each control, as the bus gives it: its role, name,
    // description, states and actions, and where the focus goes as a cover comes or a
    // screen goes back.
    void readerStates_data()
    {
        QTest::addColumn<QString>("job");
        QTest::newRow("app rows: switches, the one off not checked, none selected") << "apps";
        QTest::newRow("notices: an unread row says so; the tabs tell their new counts") << "notices";
        QTest::newRow("a warning notice: a modal alert that says its text, focus on its button")
            << "notice-cover";
        QTest::newRow("the update screen: a modal dialog with a heading, focus on its button")
            << "update-cover";
        QTest::newRow("the doctor: its spinners busy and named after the work") << "doctor";
        QTest::newRow("Тема: a combo box with no step actions") << "theme";
        QTest::newRow("a ping row: the plural follows the number") << "ping";
        QTest::newRow("the code screen: a heading and the address as text") << "code";
        QTest::newRow("Назад on a screen the reader opened: back on its row") << "back";
        QTest::newRow("multi-hop: the mode picked is selected; the entry rows come and go with it")
            << "multihop";
    }

    void readerStates()
    {
        QFETCH(QString, job);
        const std::unique_ptr<Bus> busHolder = openBus(QStringLiteral("a11y-test"));
        if (!busHolder)
            return;
        const Bus& bus = *busHolder;
        Told told(bus);
        ShellFixture f;
        Ref app;
        // A node as a line: role "name" (description), and the states a reader is told.
        const auto line = [&](const Ref& r) {
            const Node n = bus.node(r);
            QString s = n.role + QStringLiteral(" \"") + n.name + u'"';
            if (!n.description.isEmpty())
                s += QStringLiteral(" (") + n.description + u')';
            for (const auto& [bit, word] : {std::pair{checked, "checked"}, std::pair{selected, "selected"},
                                            std::pair{busy, "busy"}, std::pair{modal, "modal"}})
                if (hasState(n, bit))
                    s += u' ' + QLatin1String(word);
            return s;
        };
        const auto lines = [&](const Ref& under) {
            QList<Node> nodes;
            bus.walk(under, 0, nodes);
            QStringList out;
            for (const Node& n : std::as_const(nodes))
                if (hasState(n, showing))
                    out << line(n.ref);
            return out;
        };
        const auto focusLines = [&](qsizetype mark) {
            return told.since(mark).filter(QRegularExpression(QStringLiteral("^focus ")));
        };

        // The whole client on the demo service, for the jobs that meet it as a user does.
        std::optional<DemoService> demo;
        std::unique_ptr<OpenModel> client;
        std::unique_ptr<MainWindow> window;
        if (job.endsWith(QLatin1String("-cover")) || job == QLatin1String("theme") ||
            job == QLatin1String("back") || job == QLatin1String("code") ||
            job == QLatin1String("multihop")) {
            demo.emplace(f.fake());
            demo->setLoggedIn(job != QLatin1String("code"));
            demo->setStepMs(0);
            f.fake().on(Endpoints::notices, FakeService::Reply::json(R"({"notices":[]})"));
            client = f.make<OpenModel>();
            awaitTask(client->refreshStatus());
            window = std::make_unique<MainWindow>(*client, f.defaults.store(), f.desktop, 900);
            QVERIFY(showClient(*window));
            ourApp(bus, app);
        }

        if (job == QLatin1String("apps")) {
            serveFourApps(f.fake());
            auto model = f.make();
            IconCache icons(model->core());
            AppsView view(model->core(), icons);
            view.resize(440, 900);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            view.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&view));
            QTRY_COMPARE(view.parts().placed.size(), 2);
            QVERIFY(f.service.drained());
            ourApp(bus, app);
            const auto rows = [&] {
                QStringList out;
                for (const QString& kind : view.parts().placed)
                    for (const QString& l : lines(refOf(app, view.parts().sections[kind].list)))
                        if (l.startsWith(QLatin1String("check box")) ||
                            l.startsWith(QLatin1String("list item")))
                            out << l;
                return out.join(u'|');
            };
            const QString expected = QStringLiteral(
                "check box \"A\"|check box \"B\" checked|check box \"C\"|check box \"D\" checked");
            QCOMPARE(rows(), expected);
            // Walked by the keyboard, a row has the focus and still none reads as picked.
            QuibList* first = view.parts().sections[view.parts().placed.first()].list;
            first->setFocus(Qt::TabFocusReason);
            key(Qt::Key_Down);
            QCOMPARE(rows(), expected);
        } else if (job == QLatin1String("notices")) {
            serveTwoNotices(f.fake());
            auto model = f.make();
            NoticesView view(*model);
            view.resize(440, 800);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            QTRY_COMPARE(view.list()->count(), 2);
            QVERIFY(f.service.drained());
            ourApp(bus, app);
            QStringList rows = lines(refOf(app, view.list())).filter(QLatin1String("list item"));
            QCOMPARE(rows.size(), 2);
            QVERIFY2(rows[0].endsWith(QStringLiteral("(Новое)")), qPrintable(rows[0]));
            QVERIFY2(!rows[1].contains(QStringLiteral("(Новое)")), qPrintable(rows[1]));
            // A card read: a reader is told each tab's new name.
            const qsizetype mark = told.mark();
            view.move(0);
            for (const QString& heard :
                 {QStringLiteral("name Активные · 1"), QStringLiteral("name Прочитанные · 1")})
                WAIT_VERIFY(told.since(mark).contains(heard), 5000,
                            qPrintable(told.since(mark).join(QStringLiteral("; "))));
            QVERIFY(lines(refOf(app, view.picker()))
                        .contains(QStringLiteral("page tab \"Активные · 1\" selected")));
        } else if (job.endsWith(QLatin1String("-cover"))) {
            RootView* root = window->root();
            QTRY_VERIFY(root->tabs());
            // The user is on the bell by the keyboard; the cover comes as it does for a user.
            auto* home = qobject_cast<HomeView*>(root->tabs()->stack()->root());
            QVERIFY(home);
            const qsizetype start = told.mark();
            home->parts().power->setFocus(Qt::TabFocusReason);
            key(Qt::Key_Shift);
            // Counted from once the reader knows where the focus was.
            WAIT_VERIFY(focusLines(start).contains(QStringLiteral("focus check box Защита")), 5000,
                        qPrintable(told.since(start).join(QStringLiteral("; "))));
            // The cover stays mid-fade until the clock is stepped: the focus comes as it comes.
            HandClock hand;
            const qsizetype mark = told.mark();
            QWidget* cover = nullptr;
            QWidget* first = nullptr;
            QStringList expected;
            if (job == QLatin1String("notice-cover")) {
                f.fake().on(Endpoints::notices,
                            FakeService::Reply::json(compactJson(
                                {{"notices", QJsonArray{QJsonObject{{"id", "w1"},
                                                                    {"at", "2026-12-01T10:00:00Z"},
                                                                    {"title", "Работы на сервере"},
                                                                    {"text", "Ночью возможны перерывы"},
                                                                    {"level", "warn"},
                                                                    {"seen", false}}}}})));
                awaitTask(client->loadNotices());
                QTRY_VERIFY(root->noticeHost() && (cover = root->noticeHost()->card()));
                first = root->noticeHost()->parts().ok;
                expected << QStringLiteral(
                    "alert message \"Работы на сервере\" (Ночью возможны перерывы) modal");
            } else {
                client->feed(updateRequired());
                QTRY_VERIFY((cover = root->updateView()));
                first = root->updateView()->parts().update;
                expected << QStringLiteral("dialog \"Нужно обновить QUIB\" (") +
                                root->updateView()->sentence() + QStringLiteral(") modal")
                         << QStringLiteral("heading \"Нужно обновить QUIB\"");
            }
            // The first place a reader is told the focus went is the cover's button.
            auto* layer = qobject_cast<QuibTransitionLayer*>(cover->parentWidget());
            QVERIFY(layer && layer->animating());
            const QString landed = QStringLiteral("focus push button ") + readName(first);
            WAIT_VERIFY(!focusLines(mark).isEmpty(), 5000, "no focus was told while the cover came");
            QCOMPARE(focusLines(mark).first(), landed);
            QCOMPARE(QApplication::focusWidget(), first);
            QVERIFY(layer->animating());
            const QStringList all = lines(refOf(app, cover));
            for (const QString& l : std::as_const(expected))
                QVERIFY2(all.contains(l), qPrintable(all.join(u'\n')));
        } else if (job == QLatin1String("doctor")) {
            f.fake().on(
                Endpoints::doctor,
                FakeService::Reply::held(FakeService::Reply::json(
                    R"({"findings":[{"name":"Адреса сайтов","ok":false,"action":"dns"},{"name":"Сеть","ok":true}]})")));
            f.fake().on(
                Endpoints::doctorFix,
                FakeService::Reply::held(FakeService::Reply::json(
                    R"({"findings":[{"name":"Адреса сайтов","ok":true},{"name":"Сеть","ok":true}]})")));
            auto model = f.make();
            DoctorView view(std::make_unique<ConnectionDoctor>(model->core()));
            view.resize(440, 700);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            view.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&view));
            ourApp(bus, app);
            // While the check runs, its spinner is busy and named after it.
            QTRY_COMPARE(f.fake().heldCount(), 1);
            QCOMPARE(line(refOf(app, view.parts().wheel)),
                     QStringLiteral("progress bar \"Проверить соединение\" busy"));
            f.fake().release();
            QWidget* fix = nullptr;
            QTRY_VERIFY(view.parts().results &&
                        (fix = view.parts().results->findChild<QWidget*>(QStringLiteral("fix"))));
            QVERIFY(f.service.drained());
            // A repair pressed by keys: the reader is told the focus is on its spinner, busy.
            const qsizetype start = told.mark();
            fix->setFocus(Qt::TabFocusReason);
            const QString back = QStringLiteral("focus push button Исправить Адреса сайтов");
            WAIT_VERIFY(focusLines(start).contains(back), 5000,
                        qPrintable(told.since(start).join(QStringLiteral("; "))));
            const qsizetype mark = told.mark();
            key(Qt::Key_Space);
            QTRY_COMPARE(f.fake().heldCount(), 1);
            const QString spinner = QStringLiteral("focus progress bar Исправить Адреса сайтов");
            WAIT_VERIFY(focusLines(mark).contains(spinner), 5000,
                        qPrintable(told.since(mark).join(QStringLiteral("; "))));
            QWidget* standIn = QApplication::focusWidget();
            QVERIFY(standIn);
            QCOMPARE(line(refOf(app, standIn)),
                     QStringLiteral("progress bar \"Исправить Адреса сайтов\" busy"));
            f.fake().release();
            WAIT_VERIFY(focusLines(mark).contains(back), answerWait,
                        qPrintable(told.since(mark).join(QStringLiteral("; "))));
            QCOMPARE(focusLines(mark), (QStringList{spinner, back}));
        } else if (job == QLatin1String("multihop")) {
            // Pushed as the advanced block pushes it; the demo starts with the mode off.
            MainTabs* tabs = nullptr;
            QTRY_VERIFY((tabs = window->root()->tabs()));
            tabs->setTab(MainTabs::Item::settings);
            WAIT_VERIFY(client->settingsLoaded() && f.service.drained(), answerWait,
                        "the settings did not come");
            auto* view = new MultihopView(*client);
            tabs->stack()->push(view);
            QTRY_COMPARE(tabs->stack()->top(), static_cast<QWidget*>(view));
            const Ref screen = refOf(app, view);
            // The entry rows as the reader finds them: the one picked, and how many show.
            const auto entries = [&] {
                QStringList out;
                for (SettingsChoice* row : view->entryRows())
                    if (const Node n = bus.node(refOf(app, row)); hasState(n, showing))
                        out << line(n.ref);
                return out;
            };
            QVERIFY(lines(screen).contains(QStringLiteral("radio button \"Никогда\" checked selected")));
            QCOMPARE(entries(), QStringList());
            QVERIFY(tabTo(QStringLiteral("Всегда")));
            qsizetype mark = told.mark();
            key(Qt::Key_Space);
            WAIT_VERIFY(view->parts().entryReveal->isShown() && !view->parts().entryReveal->animating() &&
                            f.service.drained(),
                        answerWait, "the entry rows did not come");
            WAIT_VERIFY(told.since(mark).contains(QStringLiteral("checked=1 radio button Всегда")), 5000,
                        qPrintable(told.since(mark).join(QStringLiteral("; "))));
            QVERIFY(lines(screen).contains(QStringLiteral("radio button \"Всегда\" checked selected")));
            QVERIFY(!lines(screen).contains(QStringLiteral("radio button \"Никогда\" checked selected")));
            const QStringList shown = entries();
            QVERIFY2(shown.size() == view->entryRows().size() &&
                         shown.filter(QRegularExpression(QStringLiteral(" selected$"))).size() == 1,
                     qPrintable(shown.join(u'|')));
            QTRY_VERIFY(readName(QApplication::focusWidget()) == QStringLiteral("Всегда"));
            // Back off: the rows leave the reader's tree and the Tab round with the block.
            QVERIFY(tabTo(QStringLiteral("Никогда")));
            mark = told.mark();
            key(Qt::Key_Space);
            WAIT_VERIFY(!view->parts().entryReveal->isShown() && !view->parts().entryReveal->animating() &&
                            f.service.drained(),
                        answerWait, "the entry rows did not go");
            WAIT_VERIFY(told.since(mark).contains(QStringLiteral("checked=1 radio button Никогда")), 5000,
                        qPrintable(told.since(mark).join(QStringLiteral("; "))));
            QCOMPARE(entries(), QStringList());
            for (QWidget* w : FocusScope::chain(view))
                QVERIFY2(!view->parts().entryReveal->isAncestorOf(w), qPrintable(readName(w)));
        } else if (job == QLatin1String("theme") || job == QLatin1String("back")) {
            MainTabs* tabs = nullptr;
            QTRY_VERIFY((tabs = window->root()->tabs()));
            tabs->setTab(MainTabs::Item::settings);
            WAIT_VERIFY(client->settingsLoaded() && f.service.drained(), answerWait,
                        "the settings did not come");
            auto* settings = tabs->stack()->root();
            if (job == QLatin1String("theme")) {
                QuibChoice* theme = nullptr;
                for (QuibChoice* c : settings->findChildren<QuibChoice*>())
                    if (readName(c) == QStringLiteral("Тема"))
                        theme = c;
                QVERIFY(theme);
                const Ref ref = refOf(app, theme);
                QVERIFY2(line(ref).startsWith(QStringLiteral("combo box \"Тема\" (")), qPrintable(line(ref)));
                const QDBusMessage count =
                    bus.call(ref, "org.freedesktop.DBus.Properties", QStringLiteral("Get"),
                             {QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("NActions")});
                QVERIFY(!count.arguments().isEmpty());
                const int n = qvariant_cast<QDBusVariant>(count.arguments().first()).variant().toInt();
                QStringList actions;
                for (int i = 0; i < n; ++i)
                    actions << bus.call(ref, "org.a11y.atspi.Action", QStringLiteral("GetName"), {i})
                                   .arguments()
                                   .value(0)
                                   .toString();
                QVERIFY2(actions.contains(QStringLiteral("Press")), qPrintable(actions.join(u',')));
                QVERIFY2(!actions.contains(QStringLiteral("Increase")) &&
                             !actions.contains(QStringLiteral("Decrease")),
                         qPrintable(actions.join(u',')));
            } else {
                // Each row that opens a screen, pressed by the reader while the keyboard is
                // on the tab bar; the screen's Назад pressed by the reader too.
                int opened = 0;
                for (QuibPlainButton* row : settings->findChildren<QuibPlainButton*>()) {
                    if (!row->findChild<SettingsRowLabel*>() || !row->isVisibleTo(settings))
                        continue;
                    tabs->bar()->button(2)->setFocus(Qt::TabFocusReason);
                    QWidget* before = tabs->stack()->top();
                    bus.call(refOf(app, row), "org.a11y.atspi.Action", QStringLiteral("DoAction"), {0});
                    if (!QTest::qWaitFor([&] { return tabs->stack()->top() != before; }, 1000))
                        continue;
                    auto* back = tabs->stack()->top()->findChild<QuibBackButton*>();
                    QVERIFY(back);
                    const qsizetype mark = told.mark();
                    bus.call(refOf(app, back), "org.a11y.atspi.Action", QStringLiteral("DoAction"), {0});
                    QTRY_COMPARE(tabs->stack()->top(), before);
                    const QString landed = QStringLiteral("focus push button ") + readName(row);
                    WAIT_VERIFY(focusLines(mark).contains(landed), 5000,
                                qPrintable(told.since(mark).join(QStringLiteral("; "))));
                    QCOMPARE(focusLines(mark).last(), landed);
                    WAIT_VERIFY(f.service.drained(), answerWait, "the screen's requests did not end");
                    if (++opened == 3)
                        break;
                }
                QCOMPARE(opened, 3);
            }
        } else if (job == QLatin1String("ping")) {
            auto model = f.make();
            model->setVpnKnown(true);
            model->feed(QJsonObject{{"state", "offline"}});
            const QString berlin = QStringLiteral("🇩🇪 Берлин"), paris = QStringLiteral("🇫🇷 Париж");
            model->setProfiles({profileNamed(berlin), profileNamed(paris)});
            model->setProbe({{berlin, probeResult(91, std::nullopt, berlin)},
                             {paris, probeResult(1, std::nullopt, paris)}});
            MainTabs tabs(*model);
            tabs.resize(440, 900);
            tabs.show();
            QVERIFY(QTest::qWaitForWindowExposed(&tabs));
            QVERIFY(f.service.drained());
            ourApp(bus, app);
            const QStringList all = lines(refOf(app, &tabs));
            for (const QString& row : {QStringLiteral("push button \"Германия, Пинг 91 миллисекунда\""),
                                       QStringLiteral("push button \"Франция, Пинг 1 миллисекунда\"")})
                QVERIFY2(all.contains(row), qPrintable(all.join(u'\n')));
        } else if (job == QLatin1String("code")) {
            LoginView* login = nullptr;
            QTRY_VERIFY((login = window->root()->login()));
            login->parts().email->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(login->parts().email, QStringLiteral("me@example.com"));
            key(Qt::Key_Return);
            QTRY_VERIFY(login->parts().otp && login->parts().otp->isVisible());
            WAIT_VERIFY(f.service.drained(), answerWait, "the code was not sent");
            const QStringList all = lines(refOf(app, login->parts().otp));
            for (const QString& l : {QStringLiteral("heading \"Введите код\""),
                                     QStringLiteral("label \"Отправили на me@example.com\"")})
                QVERIFY2(all.contains(l), qPrintable(all.join(u'\n')));
        } else {
            QFAIL("no such job");
        }
    }

    // The jobs that announce, as a reader that keeps what it read hears them: at each
    // step, what it reads out equals what was announced (each announcement with its own
    // text, nothing twice, nothing from before said again) and that is what the screen
    // shows for the step's result.
    void announcements_data()
    {
        QTest::addColumn<QString>("job");
        QTest::newRow("the state found at start: nothing") << "start";
        QTest::newRow("connect, then disconnect: each state with its own text") << "connect";
        QTest::newRow("disconnect told at once, read late: each with its own text, none twice")
            << "disconnect-late";
        QTest::newRow("sign-out asked and cancelled: nothing said again") << "sign-out-cancel";
        QTest::newRow("unlink asked and cancelled: nothing said again") << "unlink-cancel";
        QTest::newRow("split entries added and deleted: each heard once") << "split";
        QTest::newRow("all notices read: the empty tab's title") << "read-all";
        QTest::newRow("a refused code: heard once, and once again for the next") << "refused-code";
        QTest::newRow("the doctor: the check's summary, then the repair's result") << "doctor";
        QTest::newRow("no mail program: the line once; its copy button by Tab, the copy heard")
            << "invite-mail";
        QTest::newRow("a report refused: its reason once") << "report-refused";
    }

    void announcements()
    {
        QFETCH(QString, job);
        const std::unique_ptr<Bus> busHolder = openBus(QStringLiteral("a11y-test"));
        if (!busHolder)
            return;
        const Bus& bus = *busHolder;
        CachingReader reader(bus);
        ShellFixture f;
        DemoService demo(f.fake());
        demo.setLoggedIn(job != QLatin1String("refused-code"));
        demo.setStepMs(0);
        // A feed of two notices not yet read, kept as the service marks them; for the
        // other jobs none, so no notice pops up over them.
        auto notices = std::make_shared<QJsonArray>();
        if (job == QLatin1String("read-all"))
            for (const char* id : {"n1", "n2"})
                notices->append(QJsonObject{{"id", id},
                                            {"at", "2026-12-01T10:00:00Z"},
                                            {"title", QStringLiteral("Новость ") + QLatin1String(id)},
                                            {"text", "Текст"},
                                            {"seen", true}});
        f.fake().on(Endpoints::notices, [notices](const FakeService::Request&) {
            return FakeService::Reply::json(compactJson({{"notices", *notices}}));
        });
        f.fake().on(Endpoints::noticesDismiss, [notices](const FakeService::Request& r) {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            const QJsonArray ids = body.value(QStringLiteral("ids")).toArray();
            for (QJsonValueRef v : *notices) {
                QJsonObject n = v.toObject();
                if (ids.contains(n.value(QStringLiteral("id"))))
                    n[QStringLiteral("dismissed")] = !body.value(QStringLiteral("undo")).toBool();
                v = n;
            }
            return FakeService::Reply::json(R"({"ok":true})");
        });
        auto model = f.make<OpenModel>();
        // At start the window comes before the first status, as the client starts.
        if (job != QLatin1String("start"))
            awaitTask(model->refreshStatus());
        Announcer::shared().clear();
        MainWindow window(*model, f.defaults.store(), f.desktop, 900);
        QVERIFY(showClient(window));
        Ref app;
        ourApp(bus, app);
        RootView* root = window.root();
        const QStringList& announced = Announcer::shared().announced();
        // The end of a step on the bus: a name change of the window, read after every event
        // before it (signals keep their order).
        const QString windowPath = refOf(app, &window).path.path();
        const auto endOfStep = [&] {
            const int before = reader.nameChanges(windowPath);
            Accessibility::nameChanged(&window);
            return QTest::qWaitFor([&] { return reader.nameChanges(windowPath) > before; }, 5000);
        };
        // Runs `act`, waits for `done`, and compares what was announced and what the reader
        // read out since with the texts given.
#define HEARD(act, done, ...)                                                                                \
    do {                                                                                                     \
        const QStringList expected{__VA_ARGS__};                                                             \
        const qsizetype said = announced.size();                                                             \
        const qsizetype read = reader.mark();                                                                \
        act;                                                                                                 \
        WAIT_VERIFY(                                                                                         \
            announced.size() >= said + expected.size() && f.service.drained() && (done), answerWait,         \
            qPrintable(QStringLiteral("announced: ") + announced.mid(said).join(QStringLiteral("; "))));     \
        QVERIFY2(endOfStep(), "the step's end never came over the bus");                                     \
        QCOMPARE(announced.mid(said).join(u'|'), expected.join(u'|'));                                       \
        QCOMPARE(reader.since(read).join(u'|'), expected.join(u'|'));                                        \
    } while (false)

        const auto focusedIs = [](const QString& name) {
            QWidget* w = QApplication::focusWidget();
            return w && readName(w) == name;
        };
        // A row of the settings tab, opened by keys.
        const auto openSetting = [&](const QString& row) {
            const QList<QWidget*> chain = FocusScope::chain(&window);
            const auto settings = std::find_if(chain.begin(), chain.end(), [](QWidget* w) {
                return readName(w) == QStringLiteral("Настройки");
            });
            if (settings == chain.end())
                return false;
            (*settings)->setFocus(Qt::TabFocusReason);
            key(Qt::Key_Space);
            if (!QTest::qWaitFor([&] { return root->tabs()->tab() == MainTabs::Item::settings; }))
                return false;
            if (row.isEmpty())
                return true;
            if (!tabTo(row))
                return false;
            key(Qt::Key_Return);
            return QTest::qWaitFor([&] { return root->tabs()->stack()->depth() == 2; });
        };
        // The tunnel as this test moves it: the service takes a press at once and answers
        // it when the reader has read what the press said, and the state it reaches shows
        // at the next poll.
        auto tunnel = std::make_shared<QString>(QStringLiteral("offline"));
        const bool pressesPower = job == QLatin1String("connect") ||
                                  job == QLatin1String("disconnect-late") ||
                                  job.endsWith(QLatin1String("-cancel"));
        if (pressesPower)
            f.fake().on(Endpoints::status, [tunnel](const FakeService::Request&) {
                return FakeService::Reply::json(
                    compactJson({{"connected", *tunnel == QLatin1String("connected")},
                                 {"killSwitch", false},
                                 {"loggedIn", true},
                                 {"version", "1.0"},
                                 {"state", *tunnel}}));
            });
        if (pressesPower)
            for (const Endpoint* e : {&Endpoints::connect, &Endpoints::disconnect})
                f.fake().on(*e, FakeService::Reply::held(FakeService::Reply::json(R"({"ok":true})")));
        // Home's switch, pressed by Space: the state it reaches is the last thing said.
        bool late = false;
        const auto power = [&](bool on) {
            const QString state = on ? QStringLiteral("Защищено") : QStringLiteral("Не защищено");
            auto* home = window.findChild<HomeView*>();
            if (!home)
                return false;
            home->parts().power->setFocus(Qt::TabFocusReason);
            const qsizetype before = announced.size();
            key(Qt::Key_Space);
            // A late reader is not waited for: the state comes a few ms after the press.
            if (!QTest::qWaitFor(
                    [&] {
                        return f.fake().heldCount() > 0 &&
                               (late ? announced.size() > before : reader.mark() >= announced.size());
                    },
                    answerWait))
                return false;
            *tunnel = on ? QStringLiteral("connected") : QStringLiteral("offline");
            f.fake().release();
            // The model's polls wait on the test's sleeper.
            return QTest::qWaitFor(
                [&] {
                    f.sleeper.wakeAll();
                    return announced.value(announced.size() - 1) == state;
                },
                answerWait);
        };

        if (job == QLatin1String("refused-code")) {
            QTRY_VERIFY(root->login());
            if (!QApplication::focusWidget())
                key(Qt::Key_Tab);
            QVERIFY(tabTo(QStringLiteral("Почта")));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("me@example.com"));
            key(Qt::Key_Return);
            QTRY_VERIFY(focusedIs(QStringLiteral("Код из письма")));
            for (const QString& code : {QStringLiteral("111111"), QStringLiteral("222222")})
                HEARD(QTest::keyClicks(QApplication::focusWidget(), code),
                      focusedIs(QStringLiteral("Код из письма")), QStringLiteral("Код не подошёл"));
            QVERIFY(root->login() && !root->tabs());
            return;
        }
        QTRY_VERIFY(root->tabs());
        if (!QApplication::focusWidget())
            QTest::keyClick(&window, Qt::Key_Tab);
        QTRY_VERIFY(QApplication::focusWidget());

        if (job == QLatin1String("start")) {
            // The first status lands, home shows the state: no change to tell.
            WAIT_VERIFY(model->vpnKnown() && f.service.drained(), answerWait, "the first status never came");
            QVERIFY(endOfStep());
            QCOMPARE(announced.join(u'|'), QString());
            QCOMPARE(reader.since(0).join(u'|'), QString());
        } else if (job == QLatin1String("connect")) {
            HEARD(QVERIFY(power(true)), true, QStringLiteral("Подключаюсь…"), QStringLiteral("Защищено"));
            HEARD(QVERIFY(power(false)), true, QStringLiteral("Отключаюсь…"), QStringLiteral("Не защищено"));
        } else if (job == QLatin1String("disconnect-late")) {
            HEARD(QVERIFY(power(true)), true, QStringLiteral("Подключаюсь…"), QStringLiteral("Защищено"));
            late = true;
            reader.setLate(true);
            HEARD(QVERIFY(power(false)), true, QStringLiteral("Отключаюсь…"), QStringLiteral("Не защищено"));
        } else if (job == QLatin1String("sign-out-cancel") || job == QLatin1String("unlink-cancel")) {
            // Something was said before the question: it is not said again when it goes.
            HEARD(QVERIFY(power(true)), true, QStringLiteral("Подключаюсь…"), QStringLiteral("Защищено"));
            QString asker;
            if (job == QLatin1String("sign-out-cancel")) {
                QVERIFY(openSetting(QString()));
                asker = QStringLiteral("Выйти из аккаунта");
            } else {
                QVERIFY(openSetting(QStringLiteral("Устройства")));
                auto* view = screenOf<DevicesView>(root->tabs()->stack()->top());
                QVERIFY(view);
                WAIT_VERIFY(view->devices().body() && f.service.drained(), answerWait,
                            "the list of devices did not come");
                asker = readName(settingstest::unlinkButton(view, QStringLiteral("tv-1")));
            }
            QVERIFY(tabTo(asker));
            key(Qt::Key_Return);
            QTRY_VERIFY(AskCenter::shared().current() && focusedIs(QStringLiteral("Отмена")));
            HEARD(key(Qt::Key_Escape), !AskCenter::shared().current() && focusedIs(asker));
        } else if (job == QLatin1String("split")) {
            // Pushed as the settings push it, on the test's service (the settings' own
            // screen talks to the service at its fixed address).
            QVERIFY(openSetting(QString()));
            auto* view = new SplitView(*f.service.core);
            root->tabs()->stack()->push(view);
            WAIT_VERIFY(view->tunnel().split() && f.service.drained(), answerWait,
                        qPrintable(QStringLiteral("the entries did not come: ") +
                                   view->tunnel().error().value_or(QString()) + u' ' +
                                   QString::number(f.service.core->openExchanges())));
            QLineEdit* field = view->parts().input;
            field->setFocus(Qt::TabFocusReason);
            const auto listed = [&](const QString& text) {
                return view->tunnel().own().texts().contains(text);
            };
            // The entry as the list reads it, whether a site or an address.
            HEARD((QTest::keyClicks(field, QStringLiteral(" A.Example ")), key(Qt::Key_Return)),
                  listed(QStringLiteral("a.example")), QStringLiteral("a.example, сайт"));
            HEARD((QTest::keyClicks(field, QStringLiteral("10.0.0.0/8")), key(Qt::Key_Return)),
                  listed(QStringLiteral("10.0.0.0/8")), QStringLiteral("10.0.0.0/8, адреса"));
            // Deleted from the list by the Delete key on its row.
            QuibList* list = view->parts().ownList;
            list->setFocus(Qt::TabFocusReason);
            list->setCurrentRow(int(view->tunnel().own().texts().indexOf(QStringLiteral("a.example"))));
            HEARD(key(Qt::Key_Delete), !listed(QStringLiteral("a.example")),
                  QStringLiteral("Удалено: a.example"));
        } else if (job == QLatin1String("read-all")) {
            QVERIFY(tabTo(QStringLiteral("Уведомления")));
            key(Qt::Key_Return);
            NoticesView* view = nullptr;
            QTRY_VERIFY((view = window.findChild<NoticesView*>()) && view->isVisible());
            WAIT_VERIFY(view->toolbarButton() && f.service.drained(), answerWait, "the notices did not come");
            QVERIFY(tabTo(QStringLiteral("Прочитать все")));
            HEARD(key(Qt::Key_Return), view->emptyTitle() == QStringLiteral("Новых нет"),
                  QStringLiteral("Новых нет"));
        } else if (job == QLatin1String("doctor")) {
            // The check the screen starts as it opens (pushed as the settings push it, on the
            // test's service), then a repair.
            QVERIFY(openSetting(QString()));
            auto* view = new DoctorView(std::make_unique<ConnectionDoctor>(*f.service.core));
            HEARD(root->tabs()->stack()->push(view), view->doctor().report() && !view->doctor().checking(),
                  QStringLiteral("Найдены проблемы"));
            QVERIFY(tabTo(QStringLiteral("Исправить Адреса сайтов")));
            HEARD(key(Qt::Key_Return), view->doctor().note() && view->doctor().fixing().isEmpty(),
                  QStringLiteral("Адреса сайтов: исправлено"));
        } else if (job == QLatin1String("invite-mail")) {
            // Pushed as the settings push it, on the test's service; nothing on the desktop
            // takes the new e-mail.
            f.fake().on(Endpoints::referral, FakeService::Reply::json(compactJson(
                                                 QJsonObject{{"url", "https://quib.example/r/AB12"},
                                                             {"code", "AB12"},
                                                             {"invited", 0},
                                                             {"activated", 0}})));
            UrlOpener::setHandler([](const QUrl&) { return false; });
            const auto restore = qScopeGuard([] { UrlOpener::setHandler({}); });
            QVERIFY(openSetting(QString()));
            auto* view = new InviteView(*f.service.core);
            root->tabs()->stack()->push(view);
            WAIT_VERIFY(view->parts().share && view->parts().share->isVisibleTo(view) && f.service.drained(),
                        answerWait, "the invitation did not come");
            QVERIFY(tabTo(QStringLiteral("Поделиться")));
            key(Qt::Key_Return);
            QTRY_VERIFY(view->parts().shareMenu);
            SettingsError* line = view->parts().shareFailure;
            const QString failure = L(QStringLiteral(
                "Не удалось открыть почтовую программу. Скопируйте сообщение и отправьте его сами."));
            HEARD(view->parts().shareMenu->choose(1),
                  line->isVisible() && focusedIs(QStringLiteral("Поделиться")), failure);
            // The line's own button is the next stop, named by its text; its press is heard.
            HEARD(key(Qt::Key_Tab), focusedIs(QStringLiteral("Скопировать с сообщением")));
            QGuiApplication::clipboard()->clear();
            HEARD(key(Qt::Key_Space),
                  QGuiApplication::clipboard()->text() ==
                      QStringLiteral("Попробуй QUIB: https://quib.example/r/AB12"),
                  QStringLiteral("Скопировано"));
            QVERIFY(focusedIs(QStringLiteral("Скопировать с сообщением")));
        } else if (job == QLatin1String("report-refused")) {
            f.fake().on(
                Endpoints::bugReport,
                FakeService::Reply::json(R"({"sent":false,"error":"Почта недоступна","report":"R"})"));
            QVERIFY(openSetting(QString()));
            auto* view = new BugReportView(*model);
            root->tabs()->stack()->push(view);
            view->parts().textField->setPlainText(QStringLiteral("Не подключается"));
            QVERIFY(tabTo(QStringLiteral("Отправить")));
            HEARD(key(Qt::Key_Return),
                  view->errorShown() && !view->sending() && focusedIs(QStringLiteral("Отправить")),
                  QStringLiteral("Почта недоступна"));
        } else {
            QFAIL("no such job");
        }
#undef HEARD
    }

    // Jobs done by keys on the demo service, each checked after its action as a reader
    // meets it: where the focus is (name and role), what the reader was told over the
    // bus, and the model's state.
    void jobs_data()
    {
        QTest::addColumn<QString>("job");
        QTest::newRow("a refused code is told; the focus stays in the code") << "refused-code";
        // Unlinking a device: the question answered, the focus stays in the list.
        QTest::newRow("unlink cancelled: back on the device's button") << "unlink-cancel";
        QTest::newRow("unlink cancelled after the list was read again: on its new button")
            << "unlink-redrawn";
        QTest::newRow("unlinked: on the next device's button") << "unlink-next";
        QTest::newRow("the last unlinked: on the button before") << "unlink-last";
        QTest::newRow("the only other unlinked: on the screen's first control") << "unlink-only";
        QTest::newRow("unlink refused: its line told once, the focus back on the device's button")
            << "unlink-refused";
        QTest::newRow("signed out: the busy button once, then the login's field") << "sign-out";
        // A journal group opens and closes: the reader hears its row expanded and collapsed.
        QTest::newRow("a journal group by Return and Space: expanded, collapsed") << "journal-keys";
        QTest::newRow("a journal group by the reader's press: expanded, collapsed") << "journal-action";
        QTest::newRow("a notices tab picked by arrows: selected, the other not") << "notices-keys";
        QTest::newRow("a notices tab picked by the reader's press: selected, the other not")
            << "notices-action";
        // A pressed button that waits disabled: nothing else has the focus meanwhile.
        QTest::newRow("a button disabled while it works: no other stop") << "hold-disable";
        QTest::newRow("a button hidden while it works: no other stop") << "hold-hide";
        // Last: what it teaches the layer holds for the rest of the process.
        QTest::newRow("a bridge that sends expanded itself is not sent it twice") << "bridge-sends";
    }

    void jobs()
    {
        QFETCH(QString, job);
        const std::unique_ptr<Bus> busHolder = openBus(QStringLiteral("a11y-test"));
        if (!busHolder)
            return;
        const Bus& bus = *busHolder;
        Told told(bus);
        ShellFixture f;
        DemoService demo(f.fake());
        demo.setLoggedIn(job != QLatin1String("refused-code"));
        demo.setStepMs(0);
        // No notice pops up over the jobs.
        f.fake().on(Endpoints::notices, FakeService::Reply::json(R"({"notices":[]})"));
        if (job == QLatin1String("unlink-only")) {
            auto devices = std::make_shared<QJsonArray>(QJsonArray{
                QJsonObject{
                    {"hwid", "this"}, {"name", "Этот компьютер"}, {"type", "linux"}, {"current", true}},
                QJsonObject{{"hwid", "tv-1"}, {"name", "Гостиная"}, {"type", "android_tv"}}});
            f.fake().on(Endpoints::devices, [devices](const FakeService::Request&) {
                return FakeService::Reply::json(compactJson({{"devices", *devices}, {"limit", 5}}));
            });
            f.fake().on(Endpoints::deviceRemove, [devices](const FakeService::Request&) {
                devices->removeAt(1);
                return FakeService::Reply::json(compactJson({{"devices", *devices}, {"limit", 5}}));
            });
        }
        const bool refused = job == QLatin1String("unlink-refused");
        if (refused)
            f.fake().on(Endpoints::deviceRemove,
                        FakeService::Reply::json(R"({"error":"Служба занята"})", 500));
        auto model = f.make<OpenModel>();
        awaitTask(model->refreshStatus());
        MainWindow window(*model, f.defaults.store(), f.desktop, 900);
        QVERIFY(showClient(window));
        Ref app;
        ourApp(bus, app);
        RootView* root = window.root();
        const auto toldSince = [&](qsizetype mark, const QString& line) {
            return told.since(mark).contains(line);
        };
        const auto focusedIs = [](const QString& name, QAccessible::Role role) {
            QWidget* w = QApplication::focusWidget();
            return w && readName(w) == name && QAccessible::queryAccessibleInterface(w)->role() == role;
        };
        if (job != QLatin1String("refused-code")) {
            QTRY_VERIFY(root->tabs());
            // Nothing may have the focus at start: the first Tab goes to the window.
            if (!QApplication::focusWidget())
                QTest::keyClick(&window, Qt::Key_Tab);
            QTRY_VERIFY(QApplication::focusWidget());
        }

        if (job == QLatin1String("refused-code")) {
            QTRY_VERIFY(root->login());
            if (!QApplication::focusWidget())
                key(Qt::Key_Tab);
            QVERIFY(tabTo(QStringLiteral("Почта")));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("me@example.com"));
            key(Qt::Key_Return);
            QTRY_COMPARE(readName(QApplication::focusWidget()), QStringLiteral("Код из письма"));
            const qsizetype mark = told.mark();
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("111111"));
            WAIT_VERIFY(toldSince(mark, QStringLiteral("notification Код не подошёл")), 5000,
                        qPrintable(told.since(mark).join(QStringLiteral("; "))));
            QTRY_VERIFY(focusedIs(QStringLiteral("Код из письма"), QAccessible::EditableText));
            QVERIFY(root->login() && !root->tabs());
        } else if (job.startsWith(QLatin1String("unlink"))) {
            // Settings, "Устройства", a device's "Отвязать", then the question answered by keys.
            const bool cancel =
                job == QLatin1String("unlink-cancel") || job == QLatin1String("unlink-redrawn");
            const QString device = job == QLatin1String("unlink-last") ? QStringLiteral("Без названия")
                                                                       : QStringLiteral("Гостиная");
            // The way to the screen is not what these rows test: they start on the tab bar.
            const QList<QWidget*> chain = FocusScope::chain(&window);
            const auto settings = std::find_if(chain.begin(), chain.end(), [](QWidget* w) {
                return readName(w) == QStringLiteral("Настройки");
            });
            QVERIFY(settings != chain.end());
            (*settings)->setFocus(Qt::TabFocusReason);
            QVERIFY(tabTo(QStringLiteral("Настройки")));
            key(Qt::Key_Space);
            QTRY_COMPARE(root->tabs()->tab(), MainTabs::Item::settings);
            QVERIFY(tabTo(QStringLiteral("Устройства")));
            key(Qt::Key_Return);
            NavStack* stack = root->tabs()->stack();
            QTRY_COMPARE(stack->depth(), 2);
            auto* view = screenOf<DevicesView>(stack->top());
            QVERIFY(view);
            WAIT_VERIFY(view->devices().body() && f.service.drained(), answerWait,
                        "the list of devices did not come");
            const qsizetype listed = view->devices().body()->devices.size();
            const QString first = readName(FocusScope::chain(view).value(0));
            QVERIFY(tabTo(QStringLiteral("Отвязать ") + device));
            const qsizetype asking = told.mark();
            key(Qt::Key_Return);
            QTRY_VERIFY(window.askHost()->card() && AskCenter::shared().current());
            QTRY_VERIFY(focusedIs(QStringLiteral("Отмена"), QAccessible::Button));
            // Events come over the bus in their own time: what follows the answer is counted
            // from the question's own focus on.
            WAIT_VERIFY(toldSince(asking, QStringLiteral("focus push button Отмена")), 5000,
                        qPrintable(told.since(asking).join(QStringLiteral("; "))));
            const qsizetype mark = told.mark();
            if (job == QLatin1String("unlink-redrawn")) {
                // The list is read again under the question (a reload asked for before it
                // lands now): the device reads the same, so its row and button stay.
                QPointer<QWidget> asked = settingstest::unlinkButton(view, QStringLiteral("tv-1"));
                view->devices().load();
                QVERIFY(f.service.drained());
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QVERIFY(asked);
                QCOMPARE(settingstest::unlinkButton(view, QStringLiteral("tv-1")), asked.data());
                QVERIFY(AskCenter::shared().current());
            }
            if (cancel) {
                key(Qt::Key_Escape);
            } else {
                key(Qt::Key_Backtab);
                QTRY_VERIFY(focusedIs(QStringLiteral("Отвязать"), QAccessible::Button));
                key(Qt::Key_Return);
                WAIT_VERIFY((refused ? view->devices().error().has_value()
                                     : view->devices().body()->devices.size() == listed - 1) &&
                                f.service.drained(),
                            answerWait,
                            refused ? "the refusal did not come" : "the device did not leave the list");
            }
            QTRY_VERIFY(!AskCenter::shared().current());
            QCOMPARE(f.fake().count(Endpoints::deviceRemove), cancel ? 0 : 1);
            const QString expected =
                cancel || refused                     ? QStringLiteral("Отвязать Гостиная")
                : job == QLatin1String("unlink-next") ? QStringLiteral("Отвязать Без названия")
                : job == QLatin1String("unlink-last") ? QStringLiteral("Отвязать Гостиная")
                                                      : first;
            QTRY_VERIFY2(
                focusedIs(expected, QAccessible::Button),
                qPrintable(readName(QApplication::focusWidget()) + QStringLiteral(" has the focus")));
            QVERIFY(view->isAncestorOf(QApplication::focusWidget()));
            // Its ring shows, as the answer came by key.
            auto* focus = qobject_cast<QuibPlainButton*>(QApplication::focusWidget());
            FocusHalo* halo = FocusHalo::of(QApplication::focusWidget());
            QVERIFY(halo ? halo->shown() : focus && focus->focusRingShown());
            // The reader is told where the focus went, and of no stop on the way but the
            // control that asked.
            const QString landed = QStringLiteral("focus push button ") + expected;
            WAIT_VERIFY(toldSince(mark, landed), 5000,
                        qPrintable(told.since(mark).join(QStringLiteral("; "))));
            QStringList stops;
            for (const QString& line : told.since(mark))
                if (line.startsWith(QLatin1String("focus ")))
                    stops << line;
            stops.removeAll(landed);
            stops.removeAll(QStringLiteral("focus push button Отвязать ") + device);
            stops.removeAll(QStringLiteral("focus push button Отвязать"));
            stops.removeAll(QStringLiteral("focus (gone) "));
            QVERIFY2(stops.isEmpty(), qPrintable(stops.join(QStringLiteral("; "))));
            // The failure, under the title, is told where the focus stays: once, in its words.
            const QString failure = QStringLiteral("notification ") + view->parts().errorLine->text();
            if (refused)
                WAIT_VERIFY(toldSince(mark, failure), 5000,
                            qPrintable(told.since(mark).join(QStringLiteral("; "))));
            QCOMPARE(told.since(mark).filter(QRegularExpression(QStringLiteral("^notification "))),
                     refused ? QStringList{failure} : QStringList{});
        } else if (job == QLatin1String("sign-out")) {
            // Settings, "Выйти из аккаунта", then "Выйти" by keys: the reader is told the focus
            // is on the button, busy while the sign-out runs, and then on the login's field,
            // and of nothing else.
            root->tabs()->setTab(MainTabs::Item::settings);
            WAIT_VERIFY(model->settingsLoaded() && f.service.drained(), answerWait,
                        "the settings did not come");
            QVERIFY(tabTo(QStringLiteral("Выйти из аккаунта")));
            key(Qt::Key_Return);
            QTRY_VERIFY(AskCenter::shared().current());
            key(Qt::Key_Backtab);
            QTRY_VERIFY(focusedIs(QStringLiteral("Выйти"), QAccessible::Button));
            const qsizetype asked = told.mark();
            WAIT_VERIFY(toldSince(asked, QStringLiteral("focus push button Выйти")) ||
                            toldSince(0, QStringLiteral("focus push button Выйти")),
                        5000, qPrintable(told.since(0).join(QStringLiteral("; "))));
            // The service holds its answer until the reader has read where the focus went.
            f.fake().on(Endpoints::logout, [&demo](const FakeService::Request&) {
                demo.setLoggedIn(false);
                return FakeService::Reply::held(FakeService::Reply::json(R"({"loggedIn":false})"));
            });
            const qsizetype mark = told.mark();
            key(Qt::Key_Return);
            WAIT_VERIFY(f.fake().heldCount() == 1 &&
                            !told.since(mark).filter(QRegularExpression(QStringLiteral("^focus "))).isEmpty(),
                        answerWait, qPrintable(told.since(mark).join(QStringLiteral("; "))));
            f.fake().release();
            LoginView* login = nullptr;
            QTRY_VERIFY((login = root->login()));
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(login->parts().email));
            const QString landed = QStringLiteral("focus text Почта");
            WAIT_VERIFY(toldSince(mark, landed), answerWait,
                        qPrintable(told.since(mark).join(QStringLiteral("; "))));
            QStringList stops;
            for (const QString& line : told.since(mark))
                if (line.startsWith(QLatin1String("focus ")) && line != QLatin1String("focus (gone) "))
                    stops << line.section(u' ', 1);
            // The stop between is the button waiting, whatever holds the focus for it.
            QVERIFY2(stops.size() == 2, qPrintable(told.since(mark).join(QStringLiteral("; "))));
            QVERIFY2(stops[0].endsWith(QStringLiteral(" Выйти из аккаунта")),
                     qPrintable(stops.join(QStringLiteral("; "))));
            QCOMPARE(stops[1], QStringLiteral("text Почта"));
        } else if (job.startsWith(QLatin1String("journal")) || job == QLatin1String("bridge-sends")) {
            // The journal's list as it opens a group: a row that opens and closes on
            // activation, in a window of its own.
            QStandardItemModel model;
            for (const QString& site : {QStringLiteral("example.com"), QStringLiteral("bbc.co.uk")}) {
                auto* item = new QStandardItem(site);
                item->setData(false, QuibList::expandedRole);
                model.appendRow(item);
            }
            QWidget frame;
            frame.setWindowTitle(QStringLiteral("Журнал"));
            auto* rows = new QuibList(&frame);
            rows->setAccessibleName(QStringLiteral("Журнал"));
            PlainRows painter;
            rows->setRows(&painter);
            rows->setModel(&model);
            QObject::connect(rows, &QuibList::activated, &model, [&model](int row) {
                QStandardItem* item = model.item(row);
                item->setData(!item->data(QuibList::expandedRole).toBool(), QuibList::expandedRole);
            });
            frame.resize(400, 300);
            rows->setGeometry(0, 0, 400, 300);
            frame.show();
            QVERIFY(QTest::qWaitForWindowExposed(&frame));
            frame.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&frame));
            rows->setFocus(Qt::TabFocusReason);
            rows->setCurrentRow(0);
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rows));
            QAccessibleInterface* row = QAccessible::queryAccessibleInterface(rows)->child(0);
            QVERIFY(row);
            const Ref ref{app.service, QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/") +
                                                       QString::number(QAccessible::uniqueId(row)))};
            const QString name = rows->rowText(0);
            const auto rowOpen = [&] { return model.item(0)->data(QuibList::expandedRole).toBool(); };
            if (job == QLatin1String("bridge-sends")) {
                // A Qt whose bridge sends "expanded" itself: the first of its signals that
                // comes back beside ours teaches the layer to leave the kind to it.
                key(Qt::Key_Return);
                QTRY_VERIFY(rowOpen());
                QDBusMessage bridge =
                    QDBusMessage::createSignal(ref.path.path(), QStringLiteral("org.a11y.atspi.Event.Object"),
                                               QStringLiteral("StateChanged"));
                bridge << QStringLiteral("expanded") << 1 << 0
                       << QVariant::fromValue(QDBusVariant(QVariant(0)))
                       << QVariant::fromValue(QVariantMap());
                QVERIFY(QDBusConnection(QStringLiteral("a11y")).send(bridge));
                QTRY_VERIFY(AtSpiStates::bridgeSends(QStringLiteral("expanded")));
                const qsizetype mark = told.mark();
                key(Qt::Key_Return);
                QTRY_VERIFY(!rowOpen());
                // A name change after it is the step's end on the bus: signals keep their order.
                Accessibility::nameChanged(rows);
                WAIT_VERIFY(told.since(mark).join(u';').contains(QLatin1String("name ")), 5000,
                            qPrintable(told.since(mark).join(QStringLiteral("; "))));
                QVERIFY2(!told.since(mark).join(u';').contains(QLatin1String("expanded=")),
                         qPrintable(told.since(mark).join(QStringLiteral("; "))));
                return;
            }
            // Open, then close: each heard once, for this row, and its state over the bus agrees.
            for (const bool open : {true, false}) {
                const qsizetype mark = told.mark();
                if (job == QLatin1String("journal-keys"))
                    key(open ? Qt::Key_Return : Qt::Key_Space);
                else
                    bus.call(ref, "org.a11y.atspi.Action", QStringLiteral("DoAction"), {0});
                QTRY_COMPARE(rowOpen(), open);
                const QString heard =
                    QStringLiteral("expanded=") + (open ? u'1' : u'0') + QStringLiteral(" list item ") + name;
                WAIT_VERIFY(toldSince(mark, heard), 5000,
                            qPrintable(told.since(mark).join(QStringLiteral("; "))));
                const Node n = bus.node(ref);
                QVERIFY(hasState(n, expandable));
                QCOMPARE(hasState(n, expanded), open);
                QCOMPARE(hasState(n, collapsed), !open);
                QCOMPARE(told.since(mark).filter(QLatin1String("expanded=")).size(), 1);
            }
            QCOMPARE(rows->currentRow(), 0);
        } else if (job.startsWith(QLatin1String("notices"))) {
            QVERIFY(tabTo(QStringLiteral("Уведомления")));
            key(Qt::Key_Return);
            NoticesView* view = nullptr;
            QTRY_VERIFY((view = window.findChild<NoticesView*>()) && view->isVisible());
            SegmentedPicker* picker = view->picker();
            QCOMPARE(picker->current(), 0);
            QAccessibleInterface* list = QAccessible::queryAccessibleInterface(picker);
            const auto tabRef = [&](const QString& label) {
                for (int i = 0; i < list->childCount(); ++i)
                    if (QAccessibleInterface* tab = list->child(i);
                        tab && tab->text(QAccessible::Name) == label)
                        return Ref{app.service,
                                   QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/") +
                                                   QString::number(QAccessible::uniqueId(tab)))};
                return Ref{};
            };
            const Ref active = tabRef(QStringLiteral("Активные"));
            const Ref read = tabRef(QStringLiteral("Прочитанные"));
            QVERIFY(!active.service.isEmpty() && !read.service.isEmpty());
            const qsizetype mark = told.mark();
            if (job == QLatin1String("notices-keys")) {
                picker->setFocus(Qt::TabFocusReason);
                key(Qt::Key_Right);
            } else {
                bus.call(read, "org.a11y.atspi.Action", QStringLiteral("DoAction"), {0});
            }
            QTRY_COMPARE(picker->current(), 1);
            for (const QString& heard : {QStringLiteral("selected=1 page tab Прочитанные"),
                                         QStringLiteral("selected=0 page tab Активные")})
                WAIT_VERIFY(toldSince(mark, heard), 5000,
                            qPrintable(told.since(mark).join(QStringLiteral("; "))));
            QVERIFY(hasState(bus.node(read), selected));
            QVERIFY(!hasState(bus.node(active), selected));
            // The tab list still reads as its current tab.
            QCOMPARE(readName(picker), QStringLiteral("Прочитанные"));
        } else if (job.startsWith(QLatin1String("hold"))) {
            // A button that waits disabled (or hidden) between "Назад" above and a repair
            // below, in a window whose Tab stays in its layer as the real one's does.
            const bool hide = job == QLatin1String("hold-hide");
            TabLayer frame;
            frame.setWindowTitle(QStringLiteral("Проверить и починить"));
            auto* column = new QVBoxLayout(&frame);
            auto* back = new QuibPlainButton(QStringLiteral("Назад"));
            auto* around = new QWidget; // no name of its own
            auto* aroundRows = new QVBoxLayout(around);
            auto* button = new QuibPlainButton(QStringLiteral("Проверить соединение"));
            FocusHold::keepNear(button);
            aroundRows->addWidget(button);
            auto* after = new QuibPlainButton(QStringLiteral("Исправить"));
            for (QWidget* w : {static_cast<QWidget*>(back), around, static_cast<QWidget*>(after)})
                column->addWidget(w);
            QObject::connect(button, &QAbstractButton::clicked, button, [button, hide] {
                if (hide)
                    button->hide();
                else
                    button->setEnabled(false);
            });
            frame.resize(400, 300);
            frame.show();
            QVERIFY(QTest::qWaitForWindowExposed(&frame));
            frame.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&frame));
            const QString name = readName(button);
            // The window's first focus is told before the job starts.
            const qsizetype start = told.mark();
            button->setFocus(Qt::TabFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button));
            WAIT_VERIFY(toldSince(start, QStringLiteral("focus push button ") + name), 5000,
                        qPrintable(told.since(start).join(QStringLiteral("; "))));
            // Every control that has the focus from the press on, in the process and as the
            // bus tells it.
            QList<QPointer<QWidget>> had;
            const QMetaObject::Connection watch =
                connect(qApp, &QApplication::focusChanged, this, [&](QWidget*, QWidget* now) { had << now; });
            const qsizetype mark = told.mark();
            key(Qt::Key_Return);
            WAIT_VERIFY(hide ? button->isHidden() : !button->isEnabled(), 5000,
                        "the press did not start the wait");
            // The wait ends: the button is back and has the focus again.
            WAIT_VERIFY(toldSince(mark, QStringLiteral("focus filler ") + name) ||
                            toldSince(mark, QStringLiteral("focus panel ") + name),
                        5000, qPrintable(told.since(mark).join(QStringLiteral("; "))));
            if (hide)
                button->show();
            else
                button->setEnabled(true);
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button));
            WAIT_VERIFY(toldSince(mark, QStringLiteral("focus push button ") + name), 5000,
                        qPrintable(told.since(mark).join(QStringLiteral("; "))));
            disconnect(watch);
            // Only the button and what holds the focus for it (the container around it) had it.
            QStringList others;
            for (const QPointer<QWidget>& w : std::as_const(had))
                if (w && w != button && w != around)
                    others << QString::fromLatin1(w->metaObject()->className()) + u' ' + readName(w);
            QVERIFY2(others.isEmpty(), qPrintable(others.join(QStringLiteral("; "))));
            QStringList stops;
            for (const QString& line : told.since(mark))
                if (line.startsWith(QLatin1String("focus ")) && !line.endsWith(name))
                    stops << line;
            QVERIFY2(stops.isEmpty(), qPrintable(stops.join(QStringLiteral("; "))));
        } else {
            QFAIL("no such job");
        }
    }
};

QUIB_TEST_MAIN(TestAtSpi)
#include "tst_atspi.moc"
