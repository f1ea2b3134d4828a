// Every screen of the window as a screen reader and a keyboard user meet it, against the
// demo service: the servers tab, the settings and each screen its rows lead to, and the
// login screen. Each screen's tree is written out to look at; the checks are the faults
// a reader cannot work around: a control without a name, an unnamed image, something
// the Tab key stops at that a reader cannot name, a decoration read out.

#include "a11yfixture.h"
#include "a11ytree.h"
#include "common/testmain.h"

#include "account/accountcard.h"
#include "account/approvedview.h"
#include "account/capsulebutton.h"
#include "account/linkdeviceview.h"
#include "common/handclock.h"
#include "common/testsupport.h"
#include "design/controls/focushalo.h"
#include "design/controls/quibbackbutton.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/spinnerwheel.h"
#include "design/kit/askcenter.h"
#include "design/kit/focusscope.h"
#include "design/kit/inputmodality.h"
#include "design/kit/navstack.h"
#include "design/kit/quibaskhost.h"
#include "design/kit/quibchoice.h"
#include "design/kit/quibchoicepopup.h"
#include "design/kit/quiblist.h"
#include "design/kit/settingschoice.h"
#include "design/kit/settingsdivider.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsinfo.h"
#include "design/kit/settingspicker.h"
#include "design/kit/settingsrowlabel.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingssection.h"
#include "design/kit/settingsswitch.h"
#include "design/kit/settingstoggle.h"
#include "design/motion/quibtransitionlayer.h"
#include "fakeservice/demoservice.h"
#include "games/appsview.h"
#include "games/iconcache.h"
#include "home/homeview.h"
#include "home/noticesbell.h"
#include "login/loginview.h"
#include "noticeviews/importantnoticehost.h"
#include "noticeviews/noticesview.h"
#include "noticeviews/segmentedpicker.h"
#include "noticeviews/updaterequiredview.h"
#include "own/ownaction.h"
#include "own/owncopyrows.h"
#include "own/ownserverssection.h"
#include "own/ownserverview.h"
#include "platform/accessibility.h"
#include "platform/announcer.h"
#include "screen/speedbutton.h"
#include "servers/refreshbutton.h"
#include "servers/serverrow.h"
#include "servers/serversview.h"
#include "settings/accountbutton.h"
#include "settings/accountrows.h"
#include "settings/settingsview.h"
#include "settings/signoutbutton.h"
#include "shell/maintabbar.h"
#include "shell/maintabs.h"
#include "shell/mainwindow.h"
#include "shell/rootview.h"
#include "support/doctorview.h"
#include "switches/classicswitch.h"
#include "switches/powercontrol.h"
#include "switchgallery/switchgallery.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

bool pressable(const Element& e)
{
    return e.actions.contains(QAccessibleActionInterface::pressAction()) ||
           e.actions.contains(QAccessibleActionInterface::toggleAction());
}

// The faults in one screen's tree, one line each.
QStringList faults(QWidget* screen)
{
    QStringList out;
    const QList<Element> all = tree(screen);
    for (const Element& e : all) {
        if (pressable(e) && e.name.trimmed().isEmpty())
            out << QStringLiteral("a control without a name: %1 %2")
                       .arg(roleName(e.role), e.object ? e.object->metaObject()->className() : "item");
        if (e.role == QAccessible::Graphic && e.name.trimmed().isEmpty())
            out << QStringLiteral("an unnamed image");
    }
    // What the keyboard stops at is something a reader can name.
    for (QWidget* w : screen->findChildren<QWidget*>()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(screen) || !w->isEnabled())
            continue;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        bool hidden = false;
        for (QWidget* up = w; up && up != screen->parentWidget(); up = up->parentWidget())
            hidden |= Accessibility::isHidden(up);
        if (hidden)
            out << QStringLiteral("a focus stop hidden from readers: %1").arg(w->metaObject()->className());
        else if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty())
            out << QStringLiteral("a focus stop without a name: %1 in %2 (%3)")
                       .arg(w->metaObject()->className(), w->parentWidget()->metaObject()->className())
                       .arg(int(w->focusPolicy()));
    }
    return out;
}

void doAction(QWidget* w, const QString& action)
{
    QAccessible::queryAccessibleInterface(w)->actionInterface()->doAction(action);
}

void dump(QWidget* screen, const QString& name)
{
    QFile file(testOutputDir() + QStringLiteral("/a11y-") + name + QStringLiteral(".txt"));
    if (file.open(QIODevice::WriteOnly))
        file.write(condensed(tree(screen)).join(QLatin1Char('\n')).toUtf8() + '\n');
}

// What is wrong with where the focus is: it must be on a control that shows, has a
// name and belongs to `screen`.
QString focusFault(QWidget* screen)
{
    QWidget* f = QApplication::focusWidget();
    if (!f)
        return QStringLiteral("nothing has the focus");
    const QString what = QString::fromLatin1(f->metaObject()->className());
    if (!f->isVisible())
        return QStringLiteral("the focus is on a hidden ") + what;
    if (!screen || !screen->isAncestorOf(f))
        return QStringLiteral("the focus is off the screen, on ") + what + u' ' + readName(f);
    if (readName(f).trimmed().isEmpty())
        return QStringLiteral("the focus is on an unnamed ") + what;
    return {};
}

// Tab from the focus until it comes round again: each stop once, in order.
QList<QWidget*> tabRound()
{
    QList<QWidget*> stops;
    for (QWidget* w = QApplication::focusWidget(); w && !stops.contains(w); w = tab())
        stops << w;
    return stops;
}

// Whether a reader walking the window's tree meets anything of `layer`.
bool inTree(QWidget* window, QWidget* layer)
{
    for (const Element& e : tree(window)) {
        auto* w = qobject_cast<QWidget*>(e.object);
        if (w && (w == layer || layer->isAncestorOf(w)))
            return true;
    }
    return false;
}

QAbstractButton* findButton(QWidget* screen, const QString& name)
{
    for (auto* b : screen->findChildren<QAbstractButton*>())
        if (b->isVisible() && readName(b) == name)
            return b;
    return nullptr;
}

} // namespace

class TestScreenAccess : public QObject
{
    Q_OBJECT

    std::unique_ptr<A11yFixture> m_f;
    std::unique_ptr<DemoService> m_demo;
    std::unique_ptr<OpenModel> m_model;
    std::unique_ptr<MainWindow> m_window;

    void start(bool loggedIn)
    {
        m_demo->setLoggedIn(loggedIn);
        m_model = m_f->make<OpenModel>();
        awaitTask(m_model->refreshStatus());
        m_window = std::make_unique<MainWindow>(*m_model, m_f->defaults.store(), m_f->desktop, 900);
        m_window->show();
        m_window->root()->finishSplash();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // The same, the window active: the keyboard goes to it.
    void startActive(bool loggedIn)
    {
        start(loggedIn);
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // Once every reply the screen asked for is in and shown. The Tab round from the
    // screen's first control visits nothing of `covered` (the screen under a pushed one)
    // and nothing hidden.
    void check(QWidget* screen, const QString& name, QWidget* covered = nullptr)
    {
        QVERIFY(m_f->service.drained());
        dump(screen, name);
        const QStringList found = faults(screen);
        QVERIFY2(found.isEmpty(), qPrintable(name + QStringLiteral(":\n") + found.join(u'\n')));
        if (!FocusScope::land(screen))
            return; // a screen of texts only
        for (QWidget* stop : tabRound()) {
            const QString what =
                name + u' ' + QString::fromLatin1(stop->metaObject()->className()) + u' ' + readName(stop);
            QVERIFY2(stop->isVisible(), qPrintable(QStringLiteral("a hidden Tab stop on ") + what));
            QVERIFY2(!covered || !covered->isAncestorOf(stop),
                     qPrintable(QStringLiteral("a Tab stop behind the screen on ") + what));
        }
    }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<A11yFixture>();
        m_demo = std::make_unique<DemoService>(m_f->fake());
        UserDefaults::standard().set(SettingsView::advancedKey, true);
    }
    void cleanup()
    {
        AskCenter::shared().setCurrent(std::nullopt);
        m_window.reset();
        m_model.reset();
        m_f.reset();
        m_demo.reset();
    }

    // An announcement reaches a reader as a notification element of its own showing with
    // the text: once per announcement, the same text twice included, each element keeping
    // its own text after the next one (a reader may ask late), only the last one shown,
    // and the focus and the Tab chain left alone.
    void announcementShowsANotification()
    {
        QWidget window;
        auto* field = new QLineEdit(&window);
        auto* other = new QLineEdit(&window);
        other->move(0, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        field->setFocus();
        // Each show is what the bridge sends a reader as "showing" (seen over the bus in
        // the bus test); offscreen, the widget's show events stand for it.
        struct ShowCounter : QObject
        {
            QList<QObject*> shown;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                if (e->type() == QEvent::Show && o->objectName() == QLatin1String("quib-announcement"))
                    shown << o;
                return false;
            }
        } counter;
        qApp->installEventFilter(&counter);
        const QStringList texts{QStringLiteral("Код не подошёл"), QStringLiteral("Код не подошёл"),
                                QStringLiteral("Скопировано")};
        for (const QString& text : texts)
            Announcer::shared().announce(text, field);
        qApp->removeEventFilter(&counter);
        const QList<QObject*>& shown = counter.shown;

        QCOMPARE(shown.size(), texts.size());
        QCOMPARE(QSet<QObject*>(shown.begin(), shown.end()).size(), texts.size());
        QCOMPARE(static_cast<QObject*>(Announcer::liveElement(&window)), shown.last());
        for (qsizetype i = 0; i < shown.size(); ++i) {
            auto* element = qobject_cast<QWidget*>(shown[i]);
            QVERIFY(element);
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(element);
            QCOMPARE(iface->role(), QAccessible::Notification);
            QCOMPARE(iface->text(QAccessible::Name), texts[i]);
            QCOMPARE(element->isVisible(), i == shown.size() - 1);
        }
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
        QTest::keyClick(field, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(other));
        QCOMPARE(Announcer::shared().announced(), texts);
    }

    void everyTabAndSettingsScreen()
    {
        start(true);
        MainTabs* tabs = m_window->root()->tabs();
        QVERIFY(tabs);
        QTRY_VERIFY(!m_model->profiles().isEmpty());
        tabs->setTab(MainTabs::Item::servers);
        check(tabs->stack()->top(), QStringLiteral("servers"));

        tabs->setTab(MainTabs::Item::settings);
        auto* settings = qobject_cast<SettingsView*>(tabs->stack()->root());
        QVERIFY(settings);
        QTRY_VERIFY(m_model->settingsLoaded());
        check(settings, QStringLiteral("settings"));

        // Each row that leads somewhere, followed as a reader does: by its press action.
        QStringList followed;
        for (QuibPlainButton* link : settings->findChildren<QuibPlainButton*>()) {
            auto* label = qobject_cast<SettingsRowLabel*>(link->findChild<SettingsRowLabel*>());
            if (!label || !link->isVisibleTo(settings))
                continue;
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(link);
            const QString name = iface->text(QAccessible::Name);
            QCOMPARE(iface->role(), QAccessible::Button);
            QWidget* before = tabs->stack()->top();
            iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            if (tabs->stack()->top() == before)
                continue; // a row with an action of its own, not a screen
            followed << name;
            check(tabs->stack()->top(), QStringLiteral("settings-") + QString::number(followed.size()),
                  settings);
            tabs->stack()->pop();
            QVERIFY(m_f->service.drained());
        }
        qInfo().noquote() << "screens followed:" << followed.join(QStringLiteral(", "));
        QVERIFY(followed.size() >= 5);
    }

    void settingsKitReads()
    {
        bool on = false;
        int chosen = 0;
        QString port = QStringLiteral("auto");
        QWidget screen;
        auto* column = new QVBoxLayout(&screen);
        auto* toggle = SettingsRows::toggle(
            QStringLiteral("Автозапуск"), QStringLiteral("Подключаться при входе"), QStringLiteral("power"),
            [&] { return on; }, [&](bool v) { on = v; });
        auto* link = SettingsRows::link(QStringLiteral("DNS"), QStringLiteral("Как узнавать адреса"),
                                        QStringLiteral("network"), [] { return new QWidget; });
        auto* info = SettingsRows::info(QStringLiteral("Версия"), QStringLiteral("1.2.3"),
                                        QStringLiteral("info.circle"));
        auto* one = SettingsRows::choice(
            QStringLiteral("Один"), std::nullopt, [&] { return chosen == 0; }, [&] { chosen = 0; });
        auto* two = SettingsRows::choice(
            QStringLiteral("Два"), QStringLiteral("запасной"), [&] { return chosen == 1; },
            [&] { chosen = 1; });
        auto* picker = SettingsRows::picker(
            QStringLiteral("Порт"), QStringLiteral("number"), [&] { return port; },
            {{QStringLiteral("auto"), QStringLiteral("Авто")},
             {QStringLiteral("443"), QStringLiteral("443")}},
            [&](const QString& key) { port = key; });
        column->addWidget(SettingsRows::section(
            QStringLiteral("Основные"), QStringLiteral("gearshape"), QStringLiteral("Пояснение"),
            {toggle, SettingsRows::divider(), link, SettingsRows::divider(), info, SettingsRows::divider(),
             one, two, picker}));
        column->addWidget(SettingsRows::errorText(QStringLiteral("Не сохранилось")));
        QVERIFY(showActive(screen, QSize(440, 700)));
        runPostedWork();

        // Each row one element, its icon and chevron not read; the subtitles as descriptions.
        const QStringList expected{
            QStringLiteral("heading \"Основные\""),
            QStringLiteral("toggle \"Автозапуск\" (Подключаться при входе) [unchecked focusable]"),
            QStringLiteral("button \"DNS\" (Как узнавать адреса) [focusable]"),
            QStringLiteral("text \"Версия\" (1.2.3)"),
            QStringLiteral("radio \"Один\" [checked selected focusable]"),
            QStringLiteral("radio \"Два\" (запасной) [unchecked focusable]"),
            QStringLiteral("pop-up \"Порт\" value=\"Авто\" [focusable]"),
            QStringLiteral("text \"Пояснение\""),
            QStringLiteral("text \"Не сохранилось\""),
        };
        QCOMPARE(condensed(tree(&screen)), expected);
        QVERIFY2(faults(&screen).isEmpty(), qPrintable(faults(&screen).join(u'\n')));

        // The Tab key visits them in the order they are shown.
        Accessibility::observe(record);
        toggle->control()->setFocus(Qt::TabFocusReason);
        QStringList visited{readName(QApplication::focusWidget())};
        for (int i = 0; i < 4; ++i)
            visited << readName(tab());
        QCOMPARE(visited,
                 (QStringList{QStringLiteral("Автозапуск"), QStringLiteral("DNS"), QStringLiteral("Один"),
                              QStringLiteral("Два"), QStringLiteral("Порт")}));
        screen.grab().save(testOutputDir() + QStringLiteral("/a11y-kit-focus-picker.png"));

        // A reader's toggle action flips the row and tells the new state.
        doAction(toggle->control(), QAccessibleActionInterface::toggleAction());
        QVERIFY(on);
        QVERIFY(QAccessible::queryAccessibleInterface(toggle->control())->state().checked);
        QVERIFY(posted(QAccessible::StateChanged, toggle->control()));
        // Space on the focused switch flips it back.
        toggle->control()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(toggle->control(), Qt::Key_Space);
        QVERIFY(!on);

        // Return picks an option; the selected state moves, and is told.
        two->setFocus(Qt::TabFocusReason);
        QTest::keyClick(two, Qt::Key_Return);
        QCOMPARE(chosen, 1);
        QVERIFY(QAccessible::queryAccessibleInterface(two)->state().selected);
        QVERIFY(!QAccessible::queryAccessibleInterface(one)->state().selected);
        QVERIFY(posted(QAccessible::StateChanged, two) && posted(QAccessible::StateChanged, one));

        // The picker opens on Space; its options are items of its list, the current one
        // checked, walked with the arrows.
        picker->choice()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(picker->choice(), Qt::Key_Space);
        QuibChoicePopup* popup = picker->choice()->popup();
        QVERIFY(popup && popup->isVisible());
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(popup->parts().list);
        QCOMPARE(list->childCount(), 2);
        QCOMPARE(list->child(0)->text(QAccessible::Name), QStringLiteral("Авто"));
        QVERIFY(list->child(0)->state().selected && list->child(0)->state().checked);
        QCOMPARE(list->child(1)->role(), QAccessible::ListItem);
        QVERIFY(list->child(1)->state().checkable && !list->child(1)->state().checked);
        QTRY_VERIFY(popup->parts().list->hasFocus());
        QTest::keyClick(popup->parts().list, Qt::Key_Down);
        QVERIFY(list->child(1)->state().focused);
        QTest::keyClick(popup->parts().list, Qt::Key_Return);
        QCOMPARE(port, QStringLiteral("443"));
        QCOMPARE(QAccessible::queryAccessibleInterface(picker->choice())->text(QAccessible::Value),
                 QStringLiteral("443"));
        QVERIFY(posted(QAccessible::ValueChanged, picker->choice()));
        // Its value is an option, not a number: a reader is offered nothing to step.
        QVERIFY(!QAccessible::queryAccessibleInterface(picker->choice())->valueInterface());

        // An information row tells a new value; it reads as text, with nothing to step.
        info->setValue(QStringLiteral("1.2.4"));
        QAccessibleInterface* infoIface = QAccessible::queryAccessibleInterface(info);
        QCOMPARE(infoIface->text(QAccessible::Description), QStringLiteral("1.2.4"));
        QVERIFY(!infoIface->valueInterface());
    }

    void serverListReads()
    {
        auto model = m_f->make();
        model->setProfiles({profileNamed(QStringLiteral("🇩🇪 Берлин")),
                            profileNamed(QStringLiteral("🇩🇪 Мюнхен")),
                            profileNamed(QStringLiteral("🇳🇱 Амстердам"))});
        ProbeMap probes = pingsOf({{QStringLiteral("🇩🇪 Берлин"), 42}, {QStringLiteral("🇳🇱 Амстердам"), 61}});
        model->setProbe(probes);
        model->setSelected(QStringLiteral("country:NL"));
        int picked = 0;
        ServersView view(*model, [&] { ++picked; });
        QVERIFY(showActive(view, QSize(440, 800)));
        QTRY_VERIFY(view.shown());
        QVERIFY(m_f->service.drained());

        const QList<Element> all = tree(&view);
        dump(&view, QStringLiteral("servers-rows"));
        struct Row
        {
            QString name;
            bool selected;
        };
        const QList<Row> rows{
            {QStringLiteral("Автоматически, Самый быстрый сервер"), false},
            {QStringLiteral("Германия, 2 сервера, Пинг 42 миллисекунды"), false},
            {QStringLiteral("Нидерланды, 1 сервер, Пинг 61 миллисекунда"), true},
        };
        for (const Row& row : rows) {
            const Element* e = find(all, QAccessible::ListItem, row.name);
            QVERIFY2(e, qPrintable(row.name + u'\n' + condensed(all).join(u'\n')));
            QCOMPARE(bool(e->state.selected), row.selected);
            // An item of the list of choices, checked while current; picked, not toggled.
            QVERIFY(e->state.checkable);
            QCOMPARE(bool(e->state.checked), row.selected);
            QVERIFY(e->state.focusable);
            QVERIFY(e->actions.contains(QAccessibleActionInterface::pressAction()));
            QVERIFY(!e->actions.contains(QAccessibleActionInterface::toggleAction()));
        }
        QVERIFY(find(all, QAccessible::Button, QStringLiteral("Обновить список серверов")));
        QVERIFY2(faults(&view).isEmpty(), qPrintable(faults(&view).join(u'\n')));

        // Tab: the refresh button, the ping test above the list, then the rows from the top.
        view.parts().refreshButton->setFocus(Qt::TabFocusReason);
        QStringList visited{readName(QApplication::focusWidget())};
        for (int i = 0; i < 4; ++i)
            visited << readName(tab());
        QCOMPARE(visited,
                 (QStringList{QStringLiteral("Обновить список серверов"), QStringLiteral("Проверить пинг"),
                              rows[0].name, rows[1].name, rows[2].name}));
        // A focused row shows the ring.
        view.grab().save(testOutputDir() + QStringLiteral("/a11y-servers-focus.png"));

        // Return on a row picks it; the selection change is told.
        Accessibility::observe(record);
        QWidget* germany = view.countryRows().first();
        germany->setFocus(Qt::TabFocusReason);
        QTest::keyClick(germany, Qt::Key_Return);
        QCOMPARE(model->selected(), std::optional<QString>(QStringLiteral("country:DE")));
        QCOMPARE(picked, 1);
        QVERIFY(QAccessible::queryAccessibleInterface(germany)->state().selected);
        QVERIFY(posted(QAccessible::StateChanged, germany));

        // New pings reorder the rows: the keyboard and the reader follow the new order.
        probes.insert(QStringLiteral("🇳🇱 Амстердам"),
                      probeResult(12, std::nullopt, QStringLiteral("🇳🇱 Амстердам")));
        model->setProbe(probes);
        QTRY_COMPARE(view.countryRows().first()->data().title, QStringLiteral("Нидерланды"));
        view.countryRows().first()->setFocus(Qt::TabFocusReason);
        QCOMPARE(readName(tab()), QStringLiteral("Германия, 2 сервера, Пинг 42 миллисекунды"));
        QStringList order;
        for (const QString& line : condensed(tree(&view)))
            if (line.contains(QStringLiteral("Пинг")))
                order << line.section(u'"', 1, 1);
        QCOMPARE(order, (QStringList{QStringLiteral("Нидерланды, 1 сервер, Пинг 12 миллисекунд"),
                                     QStringLiteral("Германия, 2 сервера, Пинг 42 миллисекунды")}));
    }

    // A server picked by keys in the running window: home comes back with the focus on
    // its server card, which reads the new choice (the picked row went with its list).
    void pickedServerIsRead()
    {
        start(true);
        MainTabs* tabs = m_window->root()->tabs();
        QTRY_VERIFY(!m_model->profiles().isEmpty());
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        tabs->setTab(MainTabs::Item::servers);
        auto* servers = qobject_cast<ServersView*>(tabs->stack()->root());
        QVERIFY(servers);
        QTRY_VERIFY(!servers->countryRows().isEmpty());
        ServerRow* row = servers->countryRows().last();
        const QString title = row->data().title;
        row->setFocus(Qt::TabFocusReason);
        QTest::keyClick(row, Qt::Key_Return);
        QTRY_COMPARE(tabs->tab(), MainTabs::Item::home);
        auto* home = qobject_cast<HomeView*>(tabs->stack()->root());
        QVERIFY(home);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(home->parts().cardButton));
        QVERIFY2(readName(QApplication::focusWidget()).startsWith(title),
                 qPrintable(readName(QApplication::focusWidget())));
    }

    void refreshReadsBusy()
    {
        auto model = m_f->make();
        model->setProfiles({profileNamed(QStringLiteral("🇩🇪 Берлин"))});
        m_f->fake().on(Endpoints::profiles, FakeService::Reply::held(FakeService::Reply::json(
                                                R"({"profiles":[{"name":"🇩🇪 Берлин"}]})")));
        ServersView view(*model, {});
        view.show();
        QTRY_VERIFY(view.shown());
        Accessibility::observe(record);
        auto task = view.refresh();
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(view.parts().refreshButton);
        QVERIFY(button->state().busy);
        QVERIFY(button->state().disabled);
        QVERIFY(posted(QAccessible::StateChanged, view.parts().refreshButton));
        QTRY_COMPARE(m_f->fake().heldCount(), 1);
        m_f->fake().release();
        QTRY_VERIFY(!view.refreshing());
        QVERIFY(!button->state().busy);
    }

    void loginScreen()
    {
        start(false);
        LoginView* login = nullptr;
        QTRY_VERIFY((login = m_window->root()->login()));
        check(login, QStringLiteral("login"));
        QList<Element> all = tree(login);
        QVERIFY(find(all, QAccessible::EditableText, QStringLiteral("Почта")));
        for (const char* name :
             {"Получить код", "Войти по паролю", "Войти по ключу", "Войти по QR-коду", "Аккаунт без почты"})
            QVERIFY2(find(all, QAccessible::Button, QString::fromUtf8(name)), name);
        login->chooseMode(LoginView::Mode::password);
        runPostedWork();
        all = tree(login);
        QVERIFY(find(all, QAccessible::EditableText, QStringLiteral("Пароль")));
        QVERIFY(find(all, QAccessible::Button, QStringLiteral("Назад")));
        QVERIFY2(faults(login).isEmpty(), qPrintable(faults(login).join(u'\n')));
        // The other ways in, each with its Tab round.
        for (const auto& [mode, name] :
             {std::pair{LoginView::Mode::key, "login-key"}, std::pair{LoginView::Mode::qr, "login-qr"},
              std::pair{LoginView::Mode::anon, "login-anon"},
              std::pair{LoginView::Mode::password, "login-password"}}) {
            login->chooseMode(LoginView::Mode::code);
            login->chooseMode(mode);
            runPostedWork();
            QTRY_VERIFY(m_f->service.drained());
            check(login, QString::fromLatin1(name));
        }

        // A refusal is read out as it appears, as one text without its triangle.
        m_model->setMessage(QStringLiteral("Неверный пароль"));
        QCOMPARE(Announcer::shared().announced(), QStringList{QStringLiteral("Неверный пароль")});
        QTRY_VERIFY(find(tree(login), QAccessible::StaticText, QStringLiteral("Неверный пароль")));

        // The code entry: one field named for the code, the painted cells not read.
        login->chooseMode(LoginView::Mode::code);
        login->parts().email->setText(QStringLiteral("me@example.com"));
        login->sendCode();
        QTRY_VERIFY(login->parts().otp);
        QVERIFY(m_f->service.drained());
        check(login, QStringLiteral("login-code"));
        all = tree(login);
        const Element* code = find(all, QAccessible::EditableText, QStringLiteral("Код из письма"));
        QVERIFY2(code, qPrintable(condensed(all).join(u'\n')));
        // Its title reads as the screen's heading, the address line as text.
        QVERIFY2(find(all, QAccessible::Heading, QStringLiteral("Введите код")),
                 qPrintable(condensed(all).join(u'\n')));
        QVERIFY2(find(all, QAccessible::StaticText, QStringLiteral("Отправили на me@example.com")),
                 qPrintable(condensed(all).join(u'\n')));
        QTest::keyClicks(login->parts().otp->findChild<QLineEdit*>(), QStringLiteral("12"));
        QCOMPARE(find(tree(login), QAccessible::EditableText, QStringLiteral("Код из письма"))->value,
                 QStringLiteral("12"));
    }
    // A layer over the screen holds the keyboard and the reader while it stands, and
    // gives both back when it goes: raised and dismissed by keys alone.
    void coversHoldKeyboardAndReader_data()
    {
        QTest::addColumn<QString>("cover");
        QTest::addColumn<int>("dismissKey");
        QTest::addColumn<bool>("fade");
        QTest::newRow("update screen, Позже") << "update" << int(Qt::Key_Return) << false;
        QTest::newRow("update screen fading in, Позже") << "update" << int(Qt::Key_Return) << true;
        QTest::newRow("important notice, Escape") << "notice" << int(Qt::Key_Escape) << false;
        QTest::newRow("question, Escape") << "question" << int(Qt::Key_Escape) << false;
    }
    void coversHoldKeyboardAndReader()
    {
        QFETCH(QString, cover);
        QFETCH(int, dismissKey);
        QFETCH(bool, fade);
        m_f->fake().on(Endpoints::notices, FakeService::Reply::json(R"({"notices":[]})"));
        startActive(true);
        MainTabs* tabs = m_window->root()->tabs();
        QVERIFY(tabs);
        // The keyboard starts on the power control, whose Space or Return would connect.
        auto* home = qobject_cast<HomeView*>(tabs->stack()->root());
        QVERIFY(home);
        home->parts().power->setFocus(Qt::TabFocusReason);

        QWidget* layer = nullptr;
        QWidget* covered = m_window->root();
        // A cover that fades in shows its controls only at the end of the fade.
        QuibFrameClock::shared().setInstant(!fade);
        if (fade) {
            // The service keeps saying so while the screen fades in.
            DemoOptions options;
            options.updateRequired = true;
            m_demo = std::make_unique<DemoService>(m_f->fake(), options);
        }
        if (cover == u"update") {
            m_model->feed(updateRequired());
            QTRY_VERIFY(m_window->root()->updateView());
            layer = m_window->root()->updateView();
            covered = tabs;
        } else if (cover == u"notice") {
            m_f->fake().on(Endpoints::notices, FakeService::Reply::json(warnNotice()));
            awaitTask(m_model->loadNotices());
            QTRY_VERIFY(m_window->root()->noticeHost() && m_window->root()->noticeHost()->card());
            layer = m_window->root()->noticeHost()->card();
            covered = tabs;
        } else {
            AskCenter::shared().setCurrent(
                AskCenter::Ask{QStringLiteral("Сбросить настройки?"),
                               std::nullopt,
                               {QuibAskAction{QStringLiteral("Сбросить"), true, [] {}}},
                               [] {}});
            layer = m_window->askHost()->card();
        }
        QVERIFY(layer);
        QTRY_VERIFY2(focusFault(layer).isEmpty(), qPrintable(focusFault(layer)));
        QuibFrameClock::shared().setInstant(true);
        const QList<QWidget*> round = tabRound();
        QVERIFY(!round.isEmpty());
        for (QWidget* stop : round)
            QVERIFY2(
                layer->isAncestorOf(stop) && !readName(stop).isEmpty(),
                qPrintable(QString::fromLatin1(stop->metaObject()->className()) + u' ' + readName(stop)));
        QVERIFY(!inTree(m_window.get(), covered));
        QVERIFY(inTree(m_window.get(), layer));
        QVERIFY2(faults(layer).isEmpty(), qPrintable(faults(layer).join(u'\n')));

        if (cover == u"update") {
            // Tab reaches both answers; "Позже" takes the key.
            auto* view = m_window->root()->updateView();
            QVERIFY(round.contains(view->parts().update) && round.contains(view->parts().later));
            while (QApplication::focusWidget() != view->parts().later)
                tab();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(dismissKey));
        QTRY_VERIFY(inTree(m_window.get(), tabs));
        QVERIFY2(focusFault(tabs).isEmpty(), qPrintable(focusFault(tabs)));
        QCOMPARE(m_f->count(Endpoints::connect), 0);
    }

    // A cover gives its first control the focus as it comes, while it still fades in,
    // with the ring when the last input was a key; its element names and describes it.
    void coversTakeTheFocusAsTheyCome_data()
    {
        QTest::addColumn<QString>("cover");
        QTest::addColumn<bool>("byKey");
        QTest::newRow("important notice after a key") << "notice" << true;
        QTest::newRow("important notice") << "notice" << false;
        QTest::newRow("update screen after a key") << "update" << true;
    }
    void coversTakeTheFocusAsTheyCome()
    {
        QFETCH(QString, cover);
        QFETCH(bool, byKey);
        m_f->fake().on(Endpoints::notices, FakeService::Reply::json(R"({"notices":[]})"));
        startActive(true);
        MainTabs* tabs = m_window->root()->tabs();
        QVERIFY(tabs);
        auto* home = qobject_cast<HomeView*>(tabs->stack()->root());
        home->parts().power->setFocus(Qt::TabFocusReason);
        InputModality::follow();
        if (byKey)
            QTest::keyClick(home->parts().power, Qt::Key_Shift);
        else
            QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(2, 2));
        HandClock hand; // the cover stays mid-fade until the clock is stepped
        QWidget* first = nullptr;
        QAccessibleInterface* element = nullptr;
        QuibTransitionLayer* layer = nullptr;
        if (cover == u"notice") {
            m_f->fake().on(Endpoints::notices, FakeService::Reply::json(warnNotice()));
            awaitTask(m_model->loadNotices());
            QWidget* card = m_window->root()->noticeHost()->card();
            QVERIFY(card);
            first = m_window->root()->noticeHost()->parts().ok;
            element = QAccessible::queryAccessibleInterface(card);
            QCOMPARE(element->text(QAccessible::Name), QStringLiteral("Работы на сервере"));
            QCOMPARE(element->text(QAccessible::Description), QStringLiteral("Ночью возможны перерывы"));
            layer = qobject_cast<QuibTransitionLayer*>(card->parentWidget());
        } else {
            m_model->feed(updateRequired());
            UpdateRequiredView* view = m_window->root()->updateView();
            QVERIFY(view);
            first = view->parts().update;
            element = QAccessible::queryAccessibleInterface(view);
            QCOMPARE(element->text(QAccessible::Name), QStringLiteral("Нужно обновить QUIB"));
            QCOMPARE(element->text(QAccessible::Description), view->sentence());
            const QList<Element> all = tree(view);
            QVERIFY(find(all, QAccessible::Heading, QStringLiteral("Нужно обновить QUIB")));
            layer = qobject_cast<QuibTransitionLayer*>(view->parentWidget());
        }
        // A warning card reads as an alert; the update screen as a dialog.
        QCOMPARE(element->role(), cover == u"notice" ? QAccessible::AlertMessage : QAccessible::Dialog);
        QVERIFY(element->state().modal);
        QVERIFY(layer && layer->animating());
        runPostedWork();
        QCOMPARE(QApplication::focusWidget(), first);
        QVERIFY(first->isVisible());
        QCOMPARE(FocusHalo::of(first) && FocusHalo::of(first)->shown(), byKey);
        QVERIFY(QAccessible::queryAccessibleInterface(first)->state().focused);
    }

    // Every stop of a tab's Tab round shows where the keyboard is.
    void stopsShowTheirRing_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("kind");
        QTest::newRow("home, own servers' buttons") << int(MainTabs::Item::home) << "OwnActionButton";
        QTest::newRow("settings, the account's capsules") << int(MainTabs::Item::settings) << "CapsuleButton";
    }
    void stopsShowTheirRing()
    {
        QFETCH(int, item);
        QFETCH(QString, kind);
        startActive(true);
        MainTabs* tabs = m_window->root()->tabs();
        QVERIFY(tabs);
        tabs->setTab(MainTabs::Item(item));
        QVERIFY(m_f->service.drained());
        // The last input was a key: rings show.
        QTest::keyClick(m_window.get(), Qt::Key_Shift);
        QVERIFY(FocusScope::land(tabs));
        const QList<QWidget*> stops = tabRound();
        QVERIFY(std::any_of(stops.begin(), stops.end(),
                            [&](QWidget* w) { return w->inherits(qPrintable(kind)); }));
        for (QWidget* stop : stops) {
            // A choice paints its own outline while it has the focus.
            if (qobject_cast<QuibChoice*>(stop))
                continue;
            while (QApplication::focusWidget() != stop)
                tab();
            bool ring = false;
            if (auto* plain = qobject_cast<QuibPlainButton*>(stop))
                ring = plain->focusRingShown();
            else if (auto* power = qobject_cast<PowerControl*>(stop))
                ring = power->focusRingShown();
            else if (auto* speed = qobject_cast<SpeedButton*>(stop))
                ring = speed->focusRingShown();
            else if (const FocusHalo* halo = FocusHalo::of(stop))
                ring = halo->shown();
            QVERIFY2(ring, qPrintable(QStringLiteral("no ring on ") + stop->metaObject()->className() + u' ' +
                                      readName(stop)));
        }
    }

    // Tab between the bar and a scrolled screen brings the control it reaches into view.
    void tabFromTheBarShowsTheControl_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::newRow("Shift+Tab from the first tab: the last control") << false;
        QTest::newRow("Tab from the last tab: the first control") << true;
    }
    void tabFromTheBarShowsTheControl()
    {
        QFETCH(bool, forward);
        startActive(true);
        MainTabs* tabs = m_window->root()->tabs();
        QVERIFY(tabs);
        tabs->setTab(MainTabs::Item::settings);
        QVERIFY(m_f->service.drained());
        auto* area = tabs->stack()->top()->findChild<QScrollArea*>();
        QVERIFY(area);
        QScrollBar* bar = area->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // The screen scrolled away from where the focus enters it.
        bar->setValue(forward ? bar->maximum() : 0);
        QWidget* from = tabs->bar()->button(forward ? MainTabBar::count - 1 : 0);
        from->setFocus(Qt::TabFocusReason);
        QTest::keyClick(from, forward ? Qt::Key_Tab : Qt::Key_Backtab);
        QWidget* now = QApplication::focusWidget();
        QVERIFY(now && area->isAncestorOf(now));
        const QRect at(now->mapTo(area->viewport(), QPoint()), now->size());
        QVERIFY2(area->viewport()->rect().contains(at),
                 qPrintable(readName(now) + QStringLiteral(" is out of view")));
    }

    // Signing out through the question by keys: the login screen's field has the focus
    // and no ring of the closed dialog is left over it.
    void signOutLandsOnTheLoginField()
    {
        startActive(true);
        QVERIFY(m_window->root()->tabs());
        m_window->root()->tabs()->setTab(MainTabs::Item::settings);
        QWidget* opener = QApplication::focusWidget();
        QVERIFY(opener);
        OpenModel* model = m_model.get();
        AskCenter::shared().setCurrent(AskCenter::Ask{
            QStringLiteral("Выйти из аккаунта?"),
            std::nullopt,
            {QuibAskAction{QStringLiteral("Выйти"), true, [model] { AppModel::detach(model->signOut()); }}},
            [] {}});
        QuibAskHost* host = m_window->askHost();
        // The destructive answer is not where the focus starts.
        QCOMPARE(QApplication::focusWidget(), host->buttons().last());
        QCOMPARE(readName(QApplication::focusWidget()), QStringLiteral("Отмена"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(readName(QApplication::focusWidget()), QStringLiteral("Выйти"));
        const QList<QuibGlassButton*> dialogButtons = host->buttons();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        LoginView* login = nullptr;
        QTRY_VERIFY((login = m_window->root()->login()));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(login->parts().email));
        for (QuibGlassButton* b : dialogButtons)
            if (FocusHalo* halo = FocusHalo::of(b))
                QVERIFY(!halo->shown());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(focusFault(login).isEmpty(), qPrintable(focusFault(login)));
    }

    // A question starts on an answer that destroys nothing; the ring shows only when it
    // was raised from the keyboard.
    void questionStartsSafe_data()
    {
        QTest::addColumn<bool>("destructive");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("first");
        QTest::newRow("destructive, by key") << true << true << "Отмена";
        QTest::newRow("destructive, by mouse") << true << false << "Отмена";
        QTest::newRow("plain, by key") << false << true << "Обновить";
    }
    void questionStartsSafe()
    {
        QFETCH(bool, destructive);
        QFETCH(bool, byKey);
        QFETCH(QString, first);
        startActive(true);
        // The last input decides whether the ring shows.
        if (byKey)
            QTest::keyClick(m_window.get(), Qt::Key_Shift);
        else
            QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(1, 1));
        AskCenter::shared().setCurrent(AskCenter::Ask{
            QStringLiteral("Вопрос"),
            std::nullopt,
            {QuibAskAction{destructive ? QStringLiteral("Удалить аккаунт") : QStringLiteral("Обновить"),
                           destructive, [] {}}},
            [] {}});
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QCOMPARE(readName(focus), first);
        QCOMPARE(FocusHalo::of(focus)->shown(), byKey);
    }

    // The device approval pushed from the account card: one back control and one Escape,
    // and "Готово" after an approval leaves as they do.
    void linkDeviceHasOneWayBack_data()
    {
        QTest::addColumn<bool>("approve");
        QTest::newRow("Escape") << false;
        QTest::newRow("Готово") << true;
    }
    void linkDeviceHasOneWayBack()
    {
        QFETCH(bool, approve);
        startActive(true);
        MainTabs* tabs = m_window->root()->tabs();
        tabs->setTab(MainTabs::Item::settings);
        auto* settings = qobject_cast<SettingsView*>(tabs->stack()->root());
        QTRY_VERIFY(settings->parts().accountCard->isVisible());
        auto* card = settings->parts().accountCard->findChild<AccountCard*>();
        if (!card)
            card = qobject_cast<AccountCard*>(settings->parts().accountCard);
        QVERIFY(card);
        card->parts().qr->setFocus(Qt::TabFocusReason);
        QTest::keyClick(card->parts().qr, Qt::Key_Return);
        QCOMPARE(tabs->stack()->depth(), 2);
        auto* view = qobject_cast<LinkDeviceView*>(tabs->stack()->top());
        QVERIFY(view);
        QCOMPARE(view->findChildren<QuibBackBar*>().size(), 1);
        QVERIFY2(focusFault(view).isEmpty(), qPrintable(focusFault(view)));
        if (approve) {
            QCOMPARE(readName(QApplication::focusWidget()), QStringLiteral("Код входа"));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abcd2345"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QAbstractButton* finish = nullptr;
            QTRY_VERIFY2((finish = findButton(view, QStringLiteral("Разрешить вход"))),
                         qPrintable(condensed(tree(view)).join(u'\n')));
            finish->setFocus(Qt::TabFocusReason);
            QTest::keyClick(finish, Qt::Key_Return);
            QTRY_VERIFY2((finish = findButton(view, QStringLiteral("Готово"))),
                         qPrintable(condensed(tree(view)).join(u'\n')));
            finish->setFocus(Qt::TabFocusReason);
            QTest::keyClick(finish, Qt::Key_Return);
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
        QCOMPARE(tabs->stack()->depth(), 1);
        QVERIFY(m_f->service.drained());
    }

    // Every button class of ours answers Return as it answers Space.
    void buttonsAnswerReturn_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("account capsule") << 0;
        QTest::newRow("own server action") << 1;
        QTest::newRow("own copy") << 2;
        QTest::newRow("own reveal") << 3;
    }
    void buttonsAnswerReturn()
    {
        QFETCH(int, kind);
        QWidget window;
        QAbstractButton* button = nullptr;
        switch (kind) {
        case 0:
            button = new CapsuleButton({{QStringLiteral("Вход по QR"), {}}}, window.font(), 12, &window);
            break;
        case 1:
            button = new OwnActionButton(&window);
            break;
        case 2:
            button = new OwnCopyButton(QStringLiteral("Адрес"), &window);
            break;
        default:
            button = new OwnRevealButton(QStringLiteral("secret"), false, &window);
            break;
        }
        button->setFocusPolicy(Qt::StrongFocus);
        QVERIFY(showActive(window, QSize(200, 100)));
        button->setFocus();
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        QTest::keyClick(button, Qt::Key_Return);
        QTest::keyClick(button, Qt::Key_Enter);
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(clicks.size(), 3);
    }

    // A picker's list, while open, has the focus and stands in its window's tree;
    // Escape closes it and gives the focus back to the picker.
    void choiceListHoldsTheKeyboard()
    {
        QWidget window;
        window.setWindowTitle(QStringLiteral("QUIB"));
        QString picked;
        auto* choice = new QuibChoice(
            QStringLiteral("Тема"), QStringLiteral("dark"),
            {{QStringLiteral("light"), QStringLiteral("Светлая")},
             {QStringLiteral("dark"), QStringLiteral("Тёмная")}},
            [&picked](const QString& key) { picked = key; }, &window);
        QVERIFY(showActive(window, QSize(300, 200)));
        choice->setFocus(Qt::TabFocusReason);
        QTest::keyClick(choice, Qt::Key_Space);
        QuibChoicePopup* popup = choice->popup();
        QVERIFY(popup);
        QTRY_COMPARE(QApplication::focusWidget(), popup->parts().list);
        // In the window's tree (no window of its own): each parent up to the window lists it.
        bool listed = true;
        QAccessibleInterface* at = QAccessible::queryAccessibleInterface(popup->parts().list);
        while (at && at->object() != &window) {
            QAccessibleInterface* up = at->parent();
            listed &= up && up->indexOfChild(at) >= 0;
            at = up;
        }
        QVERIFY(listed && at);
        QTest::keyClick(popup->parts().list, Qt::Key_Up);
        QTest::keyClick(popup->parts().list, Qt::Key_Escape);
        QTRY_VERIFY(!choice->popup());
        QVERIFY(picked.isEmpty());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(choice));
        QTest::keyClick(choice, Qt::Key_Return);
        QTRY_VERIFY(choice->popup());
        QTRY_COMPARE(QApplication::focusWidget(), choice->popup()->parts().list);
        QTest::keyClick(choice->popup()->parts().list, Qt::Key_Up);
        QTest::keyClick(choice->popup()->parts().list, Qt::Key_Return);
        QCOMPARE(picked, QStringLiteral("light"));
    }
    // The screens home leads to: the notices from the bell and an own server from its
    // card, each pushed over home with nothing of home in its Tab round.
    void everyScreenFromHome()
    {
        start(true);
        MainTabs* tabs = m_window->root()->tabs();
        QVERIFY(tabs);
        auto* home = qobject_cast<HomeView*>(tabs->stack()->root());
        QVERIFY(home);
        OwnServersSection* own = home->findChild<OwnServersSection*>();
        QVERIFY(own);
        QTRY_VERIFY(!own->cards().isEmpty());
        runPostedWork();
        check(home, QStringLiteral("home"));

        home->parts().bell->setFocus(Qt::TabFocusReason);
        QTest::keyClick(home->parts().bell, Qt::Key_Return);
        QTRY_COMPARE(tabs->stack()->depth(), 2);
        QTRY_VERIFY(m_f->service.drained());
        check(tabs->stack()->top(), QStringLiteral("notices"), home);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(tabs->stack()->depth(), 1);

        QWidget* card = own->cards().first()->parts().open;
        card->setFocus(Qt::TabFocusReason);
        QTest::keyClick(card, Qt::Key_Return);
        QTRY_VERIFY(own->openScreen() && own->openScreen()->isVisible());
        QTRY_VERIFY(m_f->service.drained());
        check(own->openScreen(), QStringLiteral("own-server"), home);
        // Each copy button says what it copies, the two address rows apart.
        QStringList copies;
        for (auto* b : own->openScreen()->findChildren<OwnCopyButton*>())
            if (b->isVisible())
                copies << readName(b);
        QVERIFY(copies.size() >= 3);
        QCOMPARE(QSet<QString>(copies.begin(), copies.end()).size(), copies.size());
        // The actions of a server name it, by its name as written, without the flag.
        int named = 0;
        for (auto* b : own->openScreen()->findChildren<QAbstractButton*>())
            if (b->isVisible() && readName(b).startsWith(QStringLiteral("Подключиться"))) {
                ++named;
                QVERIFY2(readName(b).size() > QStringLiteral("Подключиться").size() + 1,
                         qPrintable(readName(b)));
                QVERIFY2(!readName(b).contains(QChar(0xD83C)), qPrintable(readName(b))); // no regional flag
            }
        QCOMPARE(named, 1);
    }

    // Several findings offer the same repair: each button names its finding.
    void repairsNameTheirFinding()
    {
        m_f->fake().on(
            Endpoints::doctor,
            FakeService::Reply::json(R"({"findings":[{"name":"Адреса сайтов","ok":false,"action":"dns"},
                           {"name":"Туннель","ok":false,"action":"tun"},{"name":"Сеть","ok":true}]})"));
        auto model = m_f->make();
        DoctorView view(std::make_unique<ConnectionDoctor>(model->core()));
        QVERIFY(showActive(view, QSize(440, 700)));
        const auto fixButtons = [&view] {
            const QWidget* results = view.parts().results;
            return results ? results->findChildren<QWidget*>(QStringLiteral("fix")) : QList<QWidget*>{};
        };
        QTRY_COMPARE(fixButtons().size(), 2);
        QStringList names;
        for (QWidget* b : fixButtons())
            names << readName(b);
        QCOMPARE(names, (QStringList{QStringLiteral("Исправить Адреса сайтов"),
                                     QStringLiteral("Исправить Туннель")}));
        QVERIFY2(faults(&view).isEmpty(), qPrintable(faults(&view).join(u'\n')));
    }

    // "Назад" on a screen a reader opened (by the row's action, the keyboard elsewhere)
    // brings the focus back to that row, as it does for the keyboard.
    void backReturnsToTheOpeningRow()
    {
        startActive(true);
        MainTabs* tabs = m_window->root()->tabs();
        tabs->setTab(MainTabs::Item::settings);
        auto* settings = qobject_cast<SettingsView*>(tabs->stack()->root());
        QTRY_VERIFY(m_model->settingsLoaded());
        QVERIFY(m_f->service.drained());
        int opened = 0;
        for (QuibPlainButton* link : settings->findChildren<QuibPlainButton*>()) {
            if (!link->findChild<SettingsRowLabel*>() || !link->isVisibleTo(settings))
                continue;
            // The reader's focus is where it was, on the tab bar.
            tabs->bar()->button(2)->setFocus(Qt::TabFocusReason);
            QWidget* before = tabs->stack()->top();
            doAction(link, QAccessibleActionInterface::pressAction());
            if (tabs->stack()->top() == before)
                continue;
            auto* back = tabs->stack()->top()->findChild<QuibBackButton*>();
            QVERIFY(back);
            doAction(back, QAccessibleActionInterface::pressAction());
            QTRY_COMPARE(tabs->stack()->top(), before);
            QVERIFY(m_f->service.drained());
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(link));
            if (++opened == 3)
                break;
        }
        QCOMPARE(opened, 3);
    }

    // A repair run by keys: the focus goes from its button straight to the spinner that
    // takes its place (named as the repair, busy) and from there straight to what follows,
    // with no stop a reader would hear on the way.
    void repairMovesTheFocusStraight()
    {
        m_f->fake().on(
            Endpoints::doctor,
            FakeService::Reply::json(R"({"findings":[{"name":"Адреса сайтов","ok":false,"action":"dns"},
                           {"name":"Сеть","ok":true}]})"));
        m_f->fake().on(
            Endpoints::doctorFix,
            FakeService::Reply::held(FakeService::Reply::json(
                R"({"findings":[{"name":"Адреса сайтов","ok":true},{"name":"Сеть","ok":true}]})")));
        auto model = m_f->make();
        DoctorView view(std::make_unique<ConnectionDoctor>(model->core()));
        QVERIFY(showActive(view, QSize(440, 700)));
        QWidget* fix = nullptr;
        QTRY_VERIFY(view.parts().results &&
                    (fix = view.parts().results->findChild<QWidget*>(QStringLiteral("fix"))));
        // While the first check ran, its spinner read as busy.
        QAccessibleInterface* wheel = QAccessible::queryAccessibleInterface(view.parts().wheel);
        QCOMPARE(wheel->text(QAccessible::Name), QStringLiteral("Проверить соединение"));
        QVERIFY(wheel->state().busy);

        fix->setFocus(Qt::TabFocusReason);
        QList<QWidget*> focused;
        QObject follow; // the record stops with this scope, whatever fails
        connect(qApp, &QApplication::focusChanged, &follow, [&](QWidget*, QWidget* now) { focused << now; });
        QTest::keyClick(fix, Qt::Key_Space);
        QTRY_COMPARE(m_f->fake().heldCount(), 1);
        runPostedWork();
        QWidget* standIn = QApplication::focusWidget();
        QVERIFY(qobject_cast<SpinnerWheel*>(standIn));
        QAccessibleInterface* spinner = QAccessible::queryAccessibleInterface(standIn);
        QCOMPARE(spinner->text(QAccessible::Name), QStringLiteral("Исправить Адреса сайтов"));
        QVERIFY(spinner->state().busy);
        QVERIFY(spinner->state().focused);
        m_f->fake().release();
        // The same repair, offered again by the new report, takes the focus back.
        QWidget* again = nullptr;
        QTRY_VERIFY((again = QApplication::focusWidget()) && again != standIn && again->isVisible());
        QVERIFY(m_f->service.drained());
        runPostedWork();
        QCOMPARE(readName(QApplication::focusWidget()), QStringLiteral("Исправить Адреса сайтов"));
        QVERIFY(view.parts().results->isAncestorOf(QApplication::focusWidget()));
        // Every control the focus met on the way, and nothing else.
        QCOMPARE(focused, (QList<QWidget*>{standIn, QApplication::focusWidget()}));
    }

    // App rows are switches: each says it can be checked, on or off, and none reads as
    // picked, before the keyboard walks a list or after.
    void appRowsReadAsSwitches()
    {
        serveFourApps(m_f->fake());
        auto model = m_f->make();
        IconCache icons(model->core());
        AppsView view(model->core(), icons);
        QVERIFY(showActive(view, QSize(440, 900)));
        QTRY_COMPARE(view.parts().placed.size(), 2);
        QVERIFY(m_f->service.drained());
        const auto check = [&](const char* when) {
            for (const QString& kind : view.parts().placed) {
                QAccessibleInterface* list =
                    QAccessible::queryAccessibleInterface(view.parts().sections[kind].list);
                QCOMPARE(list->childCount(), 2);
                for (int i = 0; i < 2; ++i) {
                    const QAccessible::State st = list->child(i)->state();
                    const QString what = QStringLiteral("%1 %2 %3").arg(when, kind).arg(i);
                    QVERIFY2(st.checkable, qPrintable(what));
                    // The bus has no checkable state: the role says it is a switch.
                    QVERIFY2(list->child(i)->role() == QAccessible::CheckBox, qPrintable(what));
                    QVERIFY2(bool(st.checked) == (i == 1), qPrintable(what));
                    QVERIFY2(!st.selected, qPrintable(what));
                }
            }
        };
        check("shown");
        QuibList* first = view.parts().sections[view.parts().placed.first()].list;
        first->setFocus(Qt::TabFocusReason);
        QTest::keyClick(first, Qt::Key_Down);
        QVERIFY(QAccessible::queryAccessibleInterface(first)->child(1)->state().focused);
        check("walked");
        view.parts().sections[view.parts().placed.last()].list->setFocus(Qt::TabFocusReason);
        check("left");
    }

    // An unread notice says so in its row; the tabs' counts tell a reader they changed.
    void noticesTellUnreadAndCounts()
    {
        serveTwoNotices(m_f->fake());
        auto model = m_f->make();
        NoticesView view(*model);
        QVERIFY(showActive(view, QSize(440, 800)));
        QTRY_COMPARE(view.list()->count(), 2);
        QVERIFY(m_f->service.drained());
        QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(view.list());
        QStringList descriptions;
        for (int i = 0; i < rows->childCount(); ++i)
            descriptions << rows->child(i)->text(QAccessible::Description);
        QCOMPARE(view.shownIds(), (QStringList{"n1", "n2"}));
        QCOMPARE(descriptions, (QStringList{QStringLiteral("Новое"), QString()}));

        // A card read: both counts change, and each tab's element says its new name.
        QStringList renamed;
        Accessibility::observe([&](const QAccessibleEvent& e) {
            if (e.type() == QAccessible::NameChanged && e.object() == view.picker() && e.child() >= 0)
                renamed << QAccessible::queryAccessibleInterface(view.picker())
                               ->child(e.child())
                               ->text(QAccessible::Name);
        });
        view.move(0);
        QTRY_COMPARE(view.picker()->labels(),
                     (QStringList{QStringLiteral("Активные · 1"), QStringLiteral("Прочитанные · 1")}));
        QCOMPARE(renamed, view.picker()->labels());
    }

    // A job run by keys moves the focus from the control pressed straight to the one that
    // follows: each stop on the way is named and shows, and none is "Назад" or a control
    // the job does not touch (a reader hears every one).
    void jobsMoveTheFocusStraight_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QStringList>("stops");
        QTest::newRow("link: opened") << "open" << QStringList{"Код входа"};
        QTest::newRow("link: left by Escape") << "escape" << QStringList{"Вход по QR"};
        QTest::newRow("link: left by Готово") << "done" << QStringList{"Вход по QR"};
        QTest::newRow("link: a code asked about") << "ask" << QStringList{"Разрешить вход"};
        // While the approval runs, what holds the focus reads as its button.
        QTest::newRow("link: allowed") << "allow" << QStringList{"Разрешить вход", "Готово"};
        QTest::newRow("link: the question cancelled") << "cancel" << QStringList{"Код входа"};
        QTest::newRow("link: another device") << "again" << QStringList{"Код входа"};
        // The question gives the focus straight to what holds it for the busy button.
        QTest::newRow("sign out") << "signout" << QStringList{"Выйти из аккаунта", "Почта"};
        QTest::newRow("account deleted") << "delete" << QStringList{"Удалить аккаунт", "Почта"};
        QTest::newRow("sign out, the question still leaving as it lands")
            << "signout-leaving" << QStringList{"Выйти из аккаунта", "Почта"};
        QTest::newRow("a code sent") << "code" << QStringList{"Получить код", "Код из письма"};
    }
    void jobsMoveTheFocusStraight()
    {
        QFETCH(QString, job);
        QFETCH(QStringList, stops);
        startActive(job != u"code");
        InputModality::follow();
        QStringList had;
        QObject follow; // the record stops with this scope, whatever fails
        const auto record = [&] {
            // A moment with the focus nowhere is a stop too: a reader is told the focus left.
            connect(qApp, &QApplication::focusChanged, &follow, [&](QWidget*, QWidget* now) {
                had << (!now ? QStringLiteral("(nowhere)")
                             : readName(now) + (now->isVisible() ? QString() : QStringLiteral(" (hidden)")));
            });
        };
        const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
        QWidget* end = nullptr;
        if (job == u"code") {
            LoginView* login = m_window->root()->login();
            QVERIFY(login);
            login->parts().email->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(login->parts().email, QStringLiteral("me@example.com"));
            record();
            press(Qt::Key_Return);
            QTRY_VERIFY(login->parts().otp);
            end = login->parts().otp->findChild<QLineEdit*>();
        } else {
            MainTabs* tabs = m_window->root()->tabs();
            tabs->setTab(MainTabs::Item::settings);
            auto* settings = qobject_cast<SettingsView*>(tabs->stack()->root());
            QTRY_VERIFY(m_model->settingsLoaded());
            if (job.startsWith(u"signout") || job == u"delete") {
                QWidget* button = job == u"delete" ? settings->findChild<AccountRows*>()->parts().button
                                                   : settings->parts().signOut->parts().button;
                button->setFocus(Qt::TabFocusReason);
                press(Qt::Key_Return);
                QCOMPARE(readName(QApplication::focusWidget()), QStringLiteral("Отмена"));
                press(Qt::Key_Backtab);
                // The question still leaving (its motion held) as the sign-out lands.
                std::optional<HandClock> hand;
                if (job == u"signout-leaving")
                    hand.emplace();
                record();
                press(Qt::Key_Return);
                LoginView* login = nullptr;
                QTRY_VERIFY((login = m_window->root()->login()));
                if (hand)
                    for (int i = 0; i < 100; ++i)
                        HandClock::clock().advance(0.05);
                end = login->parts().email;
            } else {
                QTRY_VERIFY(settings->parts().accountCard->isVisible());
                auto* card = settings->parts().accountCard->findChild<AccountCard*>();
                if (!card)
                    card = qobject_cast<AccountCard*>(settings->parts().accountCard);
                QVERIFY(card);
                card->parts().qr->setFocus(Qt::TabFocusReason);
                if (job == u"open")
                    record();
                press(Qt::Key_Return);
                auto* view = qobject_cast<LinkDeviceView*>(tabs->stack()->top());
                QVERIFY(view);
                QTRY_COMPARE(QApplication::focusWidget(), view->parts().codeField);
                if (job == u"escape") {
                    record();
                    press(Qt::Key_Escape);
                    QTRY_COMPARE(tabs->stack()->depth(), 1);
                    end = card->parts().qr;
                } else if (job == u"open") {
                    end = view->parts().codeField;
                } else {
                    QTest::keyClicks(view->parts().codeField, QStringLiteral("abcd2345"));
                    if (job == u"ask")
                        record();
                    press(Qt::Key_Return);
                    QTRY_COMPARE(QApplication::focusWidget(), view->parts().allow);
                    if (job == u"ask") {
                        end = view->parts().allow;
                    } else if (job == u"cancel") {
                        press(Qt::Key_Tab);
                        QCOMPARE(QApplication::focusWidget(), view->parts().cancel);
                        record();
                        press(Qt::Key_Return);
                        end = view->parts().codeField;
                    } else {
                        if (job == u"allow")
                            record();
                        press(Qt::Key_Return);
                        QTRY_VERIFY(view->parts().approved);
                        QWidget* finish = view->parts().approved->parts().finish;
                        QTRY_COMPARE(QApplication::focusWidget(), finish);
                        end = finish;
                        if (job == u"done") {
                            record();
                            press(Qt::Key_Return);
                            QTRY_COMPARE(tabs->stack()->depth(), 1);
                            end = card->parts().qr;
                        } else if (job == u"again") {
                            press(Qt::Key_Tab);
                            QCOMPARE(readName(QApplication::focusWidget()),
                                     QStringLiteral("Ещё одно устройство"));
                            record();
                            press(Qt::Key_Return);
                            end = view->parts().codeField;
                        }
                    }
                }
            }
        }
        QTRY_COMPARE(QApplication::focusWidget(), end);
        QTRY_VERIFY(m_f->service.drained());
        runPostedWork();
        QCOMPARE(QApplication::focusWidget(), end);
        QVERIFY2(had == stops, qPrintable(had.join(u'|')));
    }

    // A user who logs in sees the tabs fade in: the focus lands on the new screen once
    // its controls show, not on the login screen that left.
    void focusLandsAfterTheLoginFade()
    {
        startActive(false);
        LoginView* login = nullptr;
        QTRY_VERIFY((login = m_window->root()->login()));
        login->parts().email->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(login->parts().email, QStringLiteral("me@example.com"));
        QTest::keyClick(login->parts().email, Qt::Key_Return);
        QTRY_VERIFY(login->parts().otp);
        QuibFrameClock::shared().setInstant(false); // the fade runs as it does for a user
        QTest::keyClicks(login->parts().otp->findChild<QLineEdit*>(), DemoService::demoCode);
        QTRY_VERIFY(m_window->root()->tabs());
        QTRY_VERIFY2(focusFault(m_window->root()->tabs()).isEmpty(),
                     qPrintable(focusFault(m_window->root()->tabs())));
        QuibFrameClock::shared().setInstant(true);
    }

    // The power switch's views and the switch gallery answer Return as they answer Space.
    void switchesAnswerReturn_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void switchesAnswerReturn()
    {
        QFETCH(int, key);
        int fired = 0;
        QWidget window;
        auto* view = new ClassicSwitch(SwitchState{}, &window);
        SwitchState state = view->state();
        state.action = [&fired] { ++fired; };
        view->setState(state);
        view->setFocusPolicy(Qt::StrongFocus);
        QVERIFY(showActive(window, QSize(400, 200)));
        view->setFocus();
        QTest::keyClick(view, Qt::Key(key));
        QCOMPARE(fired, 1);

        auto model = m_f->make();
        SwitchGallery gallery(*model);
        QVERIFY(showActive(gallery, QSize(440, 900)));
        QVERIFY2(faults(&gallery).isEmpty(), qPrintable(faults(&gallery).join(u'\n')));
        QVERIFY(FocusScope::land(&gallery));
        int demos = 0, choices = 0;
        for (QWidget* stop : tabRound()) {
            auto* card = qobject_cast<SwitchCard*>(stop->parentWidget());
            for (QWidget* up = stop; up && !card; up = up->parentWidget())
                card = qobject_cast<SwitchCard*>(up);
            QVERIFY2(card, qPrintable(readName(stop)));
            if (stop == card->parts().demo) {
                QCOMPARE(readName(stop), QStringLiteral("Защита, ") + readName(card));
                const bool before = gallery.demoOn(card->style());
                QTest::keyClick(stop, Qt::Key(key));
                QCOMPARE(gallery.demoOn(card->style()), !before);
                ++demos;
            } else if (stop == card->parts().choose) {
                // Named with its style, as the card is.
                QCOMPARE(readName(stop), QStringLiteral("Выбрать ") + readName(card));
                QVERIFY(!readName(card).isEmpty());
                QTest::keyClick(stop, Qt::Key(key));
                QTRY_VERIFY(card->isChosen());
                ++choices;
            }
        }
        QVERIFY(demos >= 2 && choices >= 1);
    }

    // The notices screen's picker reads as a tab list whose segments are tabs, the
    // current one selected; the arrow keys pick the next one and the tree follows.
    void segmentsReadAsTabs()
    {
        QWidget window;
        auto* picker = new SegmentedPicker(&window);
        picker->setLabels({QStringLiteral("Активные"), QStringLiteral("Прочитанные")});
        picker->setCurrent(0, false);
        QVERIFY(showActive(window, QSize(300, 60)));
        picker->resize(280, 32);
        QSignalSpy picks(picker, &SegmentedPicker::picked);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(picker);
        QCOMPARE(list->role(), QAccessible::PageTabList);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Активные"));
        QCOMPARE(list->childCount(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(list->child(i)->role(), QAccessible::PageTab);
            QCOMPARE(list->child(i)->state().selected, i == 0);
        }
        picker->setFocus(Qt::TabFocusReason);
        QTest::keyClick(picker, Qt::Key_Right);
        QCOMPARE(picks.size(), 1);
        QCOMPARE(picker->current(), 1);
        QVERIFY(list->child(1)->state().selected && !list->child(0)->state().selected);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Прочитанные"));
    }
};

QUIB_TEST_MAIN(TestScreenAccess)
#include "tst_screenaccess.moc"
