// Where the focus lands, what a screen reader is told over the accessibility bus: a text
// field's focus before the caret and selection it sets on taking it, and the screens whose
// news sits in lines that take no focus (the protection state on home, the places taken on
// "Устройства", the account in settings, where the code went). Like tst_atspi, the offscreen
// run starts itself again under a virtual display with a session bus of its own. By hand:
//   xvfb-run -a dbus-run-session -- env QT_QPA_PLATFORM=xcb build/tests/tests_shell tst_readerfields

#include "atspibus.h"
#include "common/desktoprun.h"
#include "common/testmain.h"
#include "shellfixture.h"

#include "account/accountcard.h"
#include "account/capsulebutton.h"
#include "common/awaittask.h"
#include "common/testsupport.h"
#include "design/kit/focusscope.h"
#include "design/kit/navstack.h"
#include "fakeservice/demoservice.h"
#include "login/loginview.h"
#include "login/otpcells.h"
#include "login/otpview.h"
#include "settings/devicesview.h"
#include "settings/linkeddevices.h"
#include "shell/maintabs.h"
#include "shell/mainwindow.h"
#include "shell/rootview.h"
#include "traffic/sitejournalview.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusMetaType>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace AtSpiBus;

namespace readerfields {

// The events a reader gets about text fields and focus, in their order: "focused=1", "caret",
// "selection", each with the path of its element.
class FieldEvents : public QObject
{
    Q_OBJECT
public:
    explicit FieldEvents(const Bus& bus)
    {
        listen(bus, this, SLOT(onEvent(QDBusMessage)), QStringLiteral("org.a11y.atspi.Event.Object"),
               {"StateChanged", "TextCaretMoved", "TextSelectionChanged"},
               {"object:state-changed", "object:text-caret-moved", "object:text-selection-changed"});
    }

    qsizetype mark() const { return m_events.size(); }

    // What came for the element at `path` since `from`, in order.
    QStringList of(const QString& path, qsizetype from) const
    {
        QStringList out;
        for (qsizetype i = from; i < m_events.size(); ++i)
            if (m_events[i].second == path)
                out << m_events[i].first;
        return out;
    }

private Q_SLOTS:
    void onEvent(const QDBusMessage& m)
    {
        const QVariantList args = m.arguments();
        if (args.size() < 2)
            return;
        if (m.member() == QLatin1String("TextCaretMoved"))
            m_events.append({QStringLiteral("caret"), m.path()});
        else if (m.member() == QLatin1String("TextSelectionChanged"))
            m_events.append({QStringLiteral("selection"), m.path()});
        else if (args[0].toString() == QLatin1String("focused") && args[1].toInt())
            m_events.append({QStringLiteral("focused=1"), m.path()});
    }

private:
    QList<std::pair<QString, QString>> m_events;
};

constexpr int answerWait = 30000;

} // namespace readerfields

using namespace readerfields;

class TestReaderFields : public QObject
{
    Q_OBJECT

public:
    static void initMain() { qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"); }

private:
    static QString pathOf(QWidget* w)
    {
        return QStringLiteral("/org/a11y/atspi/accessible/") +
               QString::number(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(w)));
    }

    // The focused element over the bus: "role \"name\" (description)", and the named panels
    // above it, nearest last, as a reader speaks them on the way in.
    static QString toldAtFocus(const Bus& bus, QStringList* panels = nullptr)
    {
        QWidget* w = QApplication::focusWidget();
        if (!w)
            return QStringLiteral("(no focus)");
        // Our own service name on the accessibility bus: the application's root's.
        const Ref at{s_service, QDBusObjectPath(pathOf(w))};
        const Node n = bus.node(at);
        if (panels) {
            Ref up = bus.parent(at);
            for (int i = 0; i < 100 && !up.path.path().isEmpty() &&
                            up.path.path() != QLatin1String("/org/a11y/atspi/accessible/root");
                 ++i) {
                const Node p = bus.node(up);
                if (p.role == QLatin1String("panel") && !p.name.trimmed().isEmpty())
                    panels->prepend(p.name);
                up = bus.parent(up);
            }
        }
        return n.role + QStringLiteral(" \"") + n.name + QStringLiteral("\" (") + n.description + u')';
    }

    static bool ourApp(const Bus& bus)
    {
        s_service = ourApplication(bus).service;
        return !s_service.isEmpty();
    }

    [[nodiscard]] static bool showWindow(QWidget& window)
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    static inline QString s_service;

private Q_SLOTS:
    void onTheDesktop()
    {
        runOnTheDesktop({QStringLiteral("fieldFocusFirst"), QStringLiteral("toldWhereFocusLands")});
    }

    // A field reached by Tab selects its text (none here: its caret and an empty selection)
    // as it takes the focus. A reader that hears of those first takes the field as its focus
    // without a word and then leaves the focus event alone as known (Orca does): the field
    // must be told focused before anything else of it.
    void fieldFocusFirst_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("journal search") << QStringLiteral("Найти сайт или адрес");
        QTest::newRow("login address") << QStringLiteral("Почта");
    }

    void fieldFocusFirst()
    {
        QFETCH(QString, field);
        const std::unique_ptr<Bus> busHolder = openBus(QStringLiteral("a11y-fields"));
        if (!busHolder)
            return;
        const Bus& bus = *busHolder;
        FieldEvents events(bus);
        ShellFixture f;
        auto model = f.make();
        QWidget window;
        window.setWindowTitle(QStringLiteral("QUIB"));
        window.resize(440, 800);
        auto* column = new QVBoxLayout(&window);
        auto* before = new QPushButton(QStringLiteral("Перед полем"));
        column->addWidget(before);
        if (field == SiteJournalView::promptText)
            column->addWidget(new SiteJournalView(model->core()));
        else
            column->addWidget(new LoginView(*model));
        QVERIFY(showWindow(window));
        QVERIFY(ourApp(bus));
        // The login screen puts its focus on its field as it settles: the Tab comes after.
        if (field != SiteJournalView::promptText)
            QTRY_VERIFY(readName(QApplication::focusWidget()) == field);
        before->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(before->hasFocus());
        // The field's leaving the focus is told too, in its own time: a call to the client
        // over the bus is answered after every event it sent before.
        bus.node(Ref{s_service, QDBusObjectPath(pathOf(before))});
        const qsizetype mark = events.mark();
        QVERIFY(tabTo(field));
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(edit);
        const QString path = pathOf(edit);
        // The selection a Tab makes comes over the bus too: without it the row shows nothing.
        WAIT_VERIFY(events.of(path, mark).contains(QStringLiteral("selection")) &&
                        events.of(path, mark).contains(QStringLiteral("focused=1")),
                    5000, qPrintable(events.of(path, mark).join(QStringLiteral(", "))));
        const QStringList told = events.of(path, mark);
        QVERIFY2(told.first() == QStringLiteral("focused=1"), qPrintable(told.join(QStringLiteral(", "))));
        // Told once: a reader that gets the same focus again later drops the first as a
        // repeat (Orca does), and the later one comes after the caret once more.
        QVERIFY2(told.count(QStringLiteral("focused=1")) == 1, qPrintable(told.join(QStringLiteral(", "))));
    }

    // What a reader hears where the focus lands: the focused control's name and
    // description, and the named panels it enters (Orca speaks those on the way in).
    void toldWhereFocusLands_data()
    {
        QTest::addColumn<QString>("place");
        QTest::newRow("home at start") << QStringLiteral("home");
        QTest::newRow("places taken on Устройства") << QStringLiteral("devices");
        QTest::newRow("account in settings") << QStringLiteral("settings");
        QTest::newRow("where the code went") << QStringLiteral("code");
    }

    void toldWhereFocusLands()
    {
        QFETCH(QString, place);
        const std::unique_ptr<Bus> busHolder = openBus(QStringLiteral("a11y-fields"));
        if (!busHolder)
            return;
        const Bus& bus = *busHolder;
        ShellFixture f;
        if (place == QLatin1String("code")) {
            auto model = f.make();
            OTPView view(*model, QStringLiteral("me@example.com"), 65, std::nullopt, {});
            view.resize(440, 800);
            QVERIFY(showWindow(view));
            QVERIFY(ourApp(bus));
            QTRY_VERIFY(view.parts().cells->field()->hasFocus());
            const QString told = toldAtFocus(bus);
            QVERIFY2(told.startsWith(QStringLiteral("text \"Код из письма\" (Отправили на me@example.com, "
                                                    "Отправить ещё раз через ")),
                     qPrintable(told));
            return;
        }
        DemoService demo(f.fake());
        demo.setLoggedIn(true);
        demo.setStepMs(0);
        f.fake().on(Endpoints::notices, FakeService::Reply::json(R"({"notices":[]})"));
        const QJsonArray devices{
            QJsonObject{{"hwid", "this"}, {"name", "Этот компьютер"}, {"type", "linux"}, {"current", true}},
            QJsonObject{{"hwid", "tv-1"}, {"name", "Гостиная"}, {"type", "android_tv"}}};
        f.fake().on(Endpoints::devices,
                    FakeService::Reply::json(compactJson({{"devices", devices}, {"limit", 5}})));
        auto model = f.make<OpenModel>();
        awaitTask(model->refreshStatus());
        MainWindow window(*model, f.defaults.store(), f.desktop, 900);
        window.show();
        window.root()->finishSplash();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(ourApp(bus));
        RootView* root = window.root();
        QTRY_VERIFY(root->tabs());
        if (!QApplication::focusWidget())
            QTest::keyClick(&window, Qt::Key_Tab);
        QTRY_VERIFY(QApplication::focusWidget());

        if (place == QLatin1String("home")) {
            // The state is a title that takes no focus: the screen the focus is on is named by its
            // page and it.
            QTRY_VERIFY(model->stateTitle() == QStringLiteral("Не защищено"));
            QStringList panels;
            const QString told = toldAtFocus(bus, &panels);
            QVERIFY2(panels.contains(QStringLiteral("Защита, Не защищено")),
                     qPrintable(told + QStringLiteral(" in ") + panels.join(QStringLiteral(" / "))));
            return;
        }
        const QList<QWidget*> chain = FocusScope::chain(&window);
        const auto settings = std::find_if(chain.begin(), chain.end(), [](QWidget* w) {
            return readName(w) == QStringLiteral("Настройки");
        });
        QVERIFY(settings != chain.end());
        (*settings)->setFocus(Qt::TabFocusReason);
        key(Qt::Key_Space);
        QTRY_COMPARE(root->tabs()->tab(), MainTabs::Item::settings);
        if (place == QLatin1String("settings")) {
            auto* card = root->tabs()->findChild<AccountCard*>();
            QVERIFY(card);
            WAIT_VERIFY(card->isVisible() && card->idText(), readerfields::answerWait,
                        "the account did not come");
            // The first stop in the screen is the card's first button.
            key(Qt::Key_Tab);
            QTRY_VERIFY(QApplication::focusWidget() == card->parts().qr);
            const QString told = toldAtFocus(bus);
            QVERIFY2(told.contains(card->titleText()) && told.contains(*card->idText()), qPrintable(told));
            return;
        }
        QVERIFY(tabTo(QStringLiteral("Устройства")));
        key(Qt::Key_Return);
        NavStack* stack = root->tabs()->stack();
        QTRY_COMPARE(stack->depth(), 2);
        auto* view = stack->top()->findChild<DevicesView*>();
        if (!view)
            view = qobject_cast<DevicesView*>(stack->top());
        QVERIFY(view);
        WAIT_VERIFY(view->devices().body(), readerfields::answerWait, "the list of devices did not come");
        // From the screen's back button, the next stop tells the places taken and this device,
        // which has no button of its own.
        QVERIFY(tabTo(QStringLiteral("Назад")));
        key(Qt::Key_Tab);
        QTRY_VERIFY(QApplication::focusWidget() != nullptr &&
                    readName(QApplication::focusWidget()) != QStringLiteral("Назад"));
        QString told = toldAtFocus(bus);
        QVERIFY2(told.startsWith(QStringLiteral("label \"Занято 2 из 5. Отвяжите устройство")) &&
                     told.endsWith(QStringLiteral("(Этот компьютер, это устройство)")),
                 qPrintable(told));
        // Each other device's row is heard with its button.
        key(Qt::Key_Tab);
        QTRY_VERIFY(readName(QApplication::focusWidget()).startsWith(QStringLiteral("Отвязать")));
        told = toldAtFocus(bus);
        const AccountDevice tv = view->devices().body()->devices.at(1);
        QVERIFY(!DeviceTexts::subtitle(tv).isEmpty());
        QCOMPARE(told,
                 QStringLiteral("push button \"Отвязать Гостиная\" (") + DeviceTexts::subtitle(tv) + u')');
    }
};

QUIB_TEST_MAIN(TestReaderFields)
#include "tst_readerfields.moc"
