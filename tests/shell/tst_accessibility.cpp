// The tabs and the home screen as assistive technology meets them, through Qt's
// accessibility interfaces in process: roles, names, values, states and actions in each
// tunnel state, the announcements and events of a state change, and the keyboard: the
// Tab chain, Space and Return, and the focus after a change of tab.

#include "a11yfixture.h"
#include "a11ytree.h"
#include "common/testmain.h"

#include "common/testsupport.h"
#include "design/backdrop/logo.h"
#include "design/controls/quibplainbutton.h"
#include "design/kit/focusscope.h"
#include "design/kit/pingbadge.h"
#include "home/homeview.h"
#include "home/noticesbell.h"
#include "home/pingtop.h"
#include "own/ownserverssection.h"
#include "own/ownstore.h"
#include "platform/accessibility.h"
#include "platform/announcer.h"
#include "screen/scrollpage.h"
#include "shell/maintabbar.h"
#include "shell/maintabs.h"
#include "shell/menubarmenu.h"
#include "switches/powercontrol.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

using Item = MainTabs::Item;

namespace {

void setPhase(TestModel& m, const QString& phase)
{
    m.setVpnKnown(true);
    if (phase == u"off") {
        m.feed(QJsonObject{{"state", "offline"}});
    } else if (phase == u"connecting") {
        m.setLastProfile(QStringLiteral("🇩🇪 Берлин"));
        m.feed(QJsonObject{{"state", "connecting"}});
    } else {
        m.feed(QJsonObject{
            {"state", "connected"}, {"connected", true}, {"profile", "🇩🇪 Берлин"}, {"killSwitch", true}});
    }
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

    std::unique_ptr<A11yFixture> m_f;

    static HomeView* home(MainTabs& tabs) { return tabs.findChild<HomeView*>(); }

    static QString readName(QWidget* w)
    {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        if (auto* top = qobject_cast<PingTop*>(w))
            return iface->child(iface->childCount() - int(top->best().size()) + top->focusedRow())
                ->text(QAccessible::Name);
        return iface->text(QAccessible::Name);
    }

    // A model with two servers and their pings, in `phase`.
    std::unique_ptr<TestModel> twoServers(const QString& phase)
    {
        auto model = m_f->make();
        const QString berlin = QStringLiteral("🇩🇪 Берлин"), amsterdam = QStringLiteral("🇳🇱 Амстердам");
        model->setProfiles({profileNamed(berlin), profileNamed(amsterdam)});
        model->setProbe(pingsOf({{berlin, 42}, {amsterdam, 61}}));
        setPhase(*model, phase);
        return model;
    }

private Q_SLOTS:
    void init() { m_f = std::make_unique<A11yFixture>(); }
    void cleanup()
    {
        OwnStore::shared().setServers({});
        m_f.reset();
    }

    void homeInEachState_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("speedPanel");
        QTest::newRow("off") << "off"
                             << "Выключена" << false << false << "Не защищено"
                             << "Нажмите, чтобы защитить трафик"
                             << "Автоматически, Самый быстрый сервер" << false;
        QTest::newRow("connecting") << "connecting"
                                    << "Подключение…" << false << true << "Подключаюсь…"
                                    << "Германия"
                                    << "Германия, Подключаюсь…, Пинг 42 миллисекунды" << false;
        QTest::newRow("on") << "on"
                            << "Включена" << true << false << "Защищено"
                            << "Германия"
                            << "Германия, Сменить страну, Пинг 42 миллисекунды" << true;
    }
    void homeInEachState()
    {
        QFETCH(QString, phase);
        QFETCH(QString, value);
        QFETCH(bool, checked);
        QFETCH(bool, busy);
        QFETCH(QString, title);
        QFETCH(QString, pill);
        QFETCH(QString, card);
        QFETCH(bool, speedPanel);

        auto model = twoServers(phase);
        MainTabs tabs(*model);
        tabs.resize(440, 900);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        QVERIFY(m_f->service.drained());

        const QList<Element> all = tree(&tabs);
        QFile dump(testOutputDir() + QStringLiteral("/a11y-home-") + phase + QStringLiteral(".txt"));
        if (dump.open(QIODevice::WriteOnly))
            dump.write(condensed(all).join(QLatin1Char('\n')).toUtf8() + '\n');

        // The power control: one toggle with its value, busy while it waits.
        const Element* power = find(all, QAccessible::CheckBox, QStringLiteral("Защита"));
        QVERIFY(power);
        QCOMPARE(power->value, value);
        QVERIFY(power->state.checkable);
        QCOMPARE(bool(power->state.checked), checked);
        QCOMPARE(bool(power->state.busy), busy);
        QVERIFY(power->state.focusable);
        QVERIFY(power->actions.contains(QAccessibleActionInterface::pressAction()));
        QVERIFY(power->actions.contains(QAccessibleActionInterface::toggleAction()));
        // Its children (the drawing, the burst ring) are not elements.
        auto* control = home(tabs)->parts().power;
        QAccessibleInterface* powerIface = QAccessible::queryAccessibleInterface(control);
        QCOMPARE(powerIface->childCount(), 0);
        // Its state is told in words, not as a number.
        QVERIFY(!powerIface->valueInterface());
        // Its box is the switch, not the room for the burst, so it stays off the toolbar.
        const QRect box = powerIface->rect();
        QCOMPARE(box.size(), control->switchFrame().size());
        const QRect bell = QAccessible::queryAccessibleInterface(home(tabs)->parts().bell)->rect();
        QVERIFY2(box.top() > bell.bottom(),
                 qPrintable(QStringLiteral("%1 vs %2").arg(box.top()).arg(bell.bottom())));

        QVERIFY2(find(all, QAccessible::StaticText, title), qPrintable(title));
        QVERIFY2(find(all, QAccessible::StaticText, pill), qPrintable(condensed(all).join(u'\n')));
        const Element* cardButton = find(all, QAccessible::Button, card);
        QVERIFY2(cardButton, qPrintable(condensed(all).join(u'\n')));
        QVERIFY(cardButton->state.focusable);

        // Down: the ping test and the fastest servers, each row a button.
        const Element* speed = find(all, QAccessible::Button, QStringLiteral("Проверить пинг"));
        QCOMPARE(speed != nullptr, !speedPanel);
        const Element* row = find(all, QAccessible::Button, QStringLiteral("Германия, Пинг 42 миллисекунды"));
        QCOMPARE(row != nullptr, !speedPanel);
        if (row) {
            QVERIFY(find(all, QAccessible::StaticText, QStringLiteral("Быстрее всего сейчас")));
            QVERIFY(find(all, QAccessible::StaticText, QStringLiteral("отвечают 2 из 2")));
            QVERIFY(find(all, QAccessible::Button, QStringLiteral("Нидерланды, Пинг 61 миллисекунда")));
        }
        // Up: the rates as one element each and the kill-switch shield.
        const auto startsWith = [&](const QString& prefix) {
            return std::any_of(all.begin(), all.end(),
                               [&](const Element& e) { return e.name.startsWith(prefix); });
        };
        QCOMPARE(startsWith(QStringLiteral("Загрузка, ")), speedPanel);
        QCOMPARE(startsWith(QStringLiteral("Отдача, ")), speedPanel);
        QCOMPARE(find(all, QAccessible::Graphic, QStringLiteral("Защита включена")) != nullptr, speedPanel);

        // The tabs: the current one selected.
        const Element* homeTab = find(all, QAccessible::PageTab, QStringLiteral("Защита"));
        const Element* serversTab = find(all, QAccessible::PageTab, QStringLiteral("Серверы"));
        const Element* settingsTab = find(all, QAccessible::PageTab, QStringLiteral("Настройки"));
        QVERIFY(homeTab && serversTab && settingsTab);
        QVERIFY(homeTab->state.selected);
        QVERIFY(!serversTab->state.selected && !settingsTab->state.selected);

        // Decorations are not read: the logo, nor any unnamed image.
        for (const Element& e : all) {
            QVERIFY2(!qobject_cast<Logo*>(e.object), "the logo is decoration");
            QVERIFY2(!(e.role == QAccessible::Graphic && e.name.isEmpty()), "an unnamed image");
        }
    }

    // A ping's name counts as Russian counts: the noun follows the number.
    void pingNameFollowsTheNumber_data()
    {
        QTest::addColumn<qint64>("rtt");
        QTest::addColumn<QString>("name");
        QTest::newRow("1") << qint64(1) << "Пинг 1 миллисекунда";
        QTest::newRow("2") << qint64(2) << "Пинг 2 миллисекунды";
        QTest::newRow("21") << qint64(21) << "Пинг 21 миллисекунда";
        QTest::newRow("42") << qint64(42) << "Пинг 42 миллисекунды";
        QTest::newRow("91") << qint64(91) << "Пинг 91 миллисекунда";
    }
    void pingNameFollowsTheNumber()
    {
        QFETCH(qint64, rtt);
        QFETCH(QString, name);
        QCOMPARE(PingBadge::accessibleText(probeResult(rtt, std::nullopt, QStringLiteral("x"))), name);
    }

    void stateChangesAreAnnounced()
    {
        auto model = m_f->make();
        setPhase(*model, QStringLiteral("off"));
        MainTabs tabs(*model);
        tabs.resize(440, 900);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        Accessibility::observe(record);
        auto* power = home(tabs)->parts().power;

        setPhase(*model, QStringLiteral("connecting"));
        setPhase(*model, QStringLiteral("on"));
        QCOMPARE(Announcer::shared().announced(),
                 (QStringList{QStringLiteral("Подключаюсь…"), QStringLiteral("Защищено")}));

        // The toggle tells its new value and states; a reader no longer logs a value
        // change without a value interface.
        int values = 0, states = 0;
        for (const auto& [type, object] : std::as_const(g_events)) {
            values += type == QAccessible::ValueChanged && object == power;
            states += type == QAccessible::StateChanged && object == power;
        }
        QCOMPARE(values, 2);
        QCOMPARE(states, 2);
        QCOMPARE(QAccessible::queryAccessibleInterface(power)->text(QAccessible::Value),
                 QStringLiteral("Включена"));
    }

    void tabChainInVisualOrder()
    {
        auto model = twoServers(QStringLiteral("off"));
        MainTabs tabs(*model);
        QVERIFY(showActive(tabs, QSize(440, 900)));
        QVERIFY(m_f->service.drained());

        QStringList expected{QStringLiteral("Уведомления"), QStringLiteral("Защита")};
        // The game-mode chip sits between the status and the cards.
        for (QWidget* w : home(tabs)->findChildren<QWidget*>())
            if (w->metaObject()->className() == QByteArray("GameModeButton") &&
                (w->focusPolicy() & Qt::TabFocus))
                expected << readName(w);
        expected << QStringLiteral("Автоматически, Самый быстрый сервер") << QStringLiteral("Проверить пинг")
                 << QStringLiteral("Германия, Пинг 42 миллисекунды")
                 << QStringLiteral("Нидерланды, Пинг 61 миллисекунда") << QStringLiteral("Защита")
                 << QStringLiteral("Серверы")
                 << QStringLiteral("Настройки")
                 // ... and round again to the toolbar.
                 << QStringLiteral("Уведомления") << QStringLiteral("Защита");

        // The window's first focus is the toolbar's, not the tab bar's.
        if (!QApplication::focusWidget())
            QTest::keyClick(&tabs, Qt::Key_Tab);
        QStringList visited{readName(QApplication::focusWidget())};
        while (visited.size() < expected.size()) {
            visited << readName(tab());
            // The ring of each kind of control, to look at.
            tabs.grab().save(testOutputDir() + QStringLiteral("/a11y-focus-%1.png").arg(visited.size() - 1));
        }
        QCOMPARE(visited, expected);

        // Shift+Tab walks back the same way.
        QWidget* at = QApplication::focusWidget();
        QCOMPARE(at, home(tabs)->parts().power);
        QCOMPARE(readName(tab(false)), QStringLiteral("Уведомления"));
        QCOMPARE(readName(tab(false)), QStringLiteral("Настройки"));
        QCOMPARE(readName(tab(false)), QStringLiteral("Серверы"));
    }

    void ownCardsComeBeforeTheCardsUnderThem()
    {
        // Own servers' cards stand above "Автоматически" and "Проверить пинг", however
        // late they are built: Tab reaches them first.
        auto model = twoServers(QStringLiteral("off"));
        const auto ownServer = [](qint64 id, const QString& name) {
            OwnServer s;
            s.nodeId = id;
            s.name = name;
            s.state = QStringLiteral("ok");
            return s;
        };
        OwnStore::shared().setServers({ownServer(3, QStringLiteral("Офис"))});
        MainTabs tabs(*model);
        QVERIFY(showActive(tabs, QSize(440, 900)));
        auto* own = home(tabs)->findChild<OwnServersSection*>();
        QVERIFY(own);
        const auto check = [&](int cards) {
            const QList<QWidget*> chain = FocusScope::chain(home(tabs));
            const qsizetype automatic = chain.indexOf(home(tabs)->parts().cardButton);
            QVERIFY(automatic >= 0);
            int owned = 0;
            for (qsizetype i = 0; i < chain.size(); ++i)
                if (own->isAncestorOf(chain[i])) {
                    ++owned;
                    QVERIFY2(i < automatic, qPrintable(readName(chain[i])));
                }
            QVERIFY(owned >= cards);
        };
        QTRY_COMPARE(own->cards().size(), 1);
        QTRY_VERIFY(own->cards().first()->isVisible());
        check(1);
        // A card added while the screen shows.
        OwnStore::shared().setServers(
            {ownServer(3, QStringLiteral("Офис")), ownServer(5, QStringLiteral("Дом"))});
        QTRY_COMPARE(own->cards().size(), 2);
        QTRY_VERIFY(own->cards().last()->isVisible());
        check(2);
        OwnStore::shared().setServers({});
    }

    void trayMenuReads()
    {
        // The menu is Qt's own: each entry an item with its text, the overlay a check.
        auto model = m_f->make();
        setPhase(*model, QStringLiteral("off"));
        MenuBarMenu tray(
            *model, m_f->defaults.store(), [] {}, [] {});
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(tray.menu());
        QStringList names;
        bool overlayChecked = false;
        for (int i = 0; i < menu->childCount(); ++i) {
            QAccessibleInterface* item = menu->child(i);
            if (item->role() == QAccessible::Separator)
                continue;
            names << item->text(QAccessible::Name);
            if (item->text(QAccessible::Name) == QStringLiteral("Пинг поверх игры"))
                overlayChecked = item->state().checkable && item->state().checked;
        }
        QCOMPARE(names,
                 (QStringList{MenuBarMenu::stateLine(model->phase(), model->shownProfile()),
                              QStringLiteral("Открыть Quib route"), QStringLiteral("Подключить"),
                              QStringLiteral("Пинг поверх игры"), QStringLiteral("Выйти из Quib route")}));
        QVERIFY(overlayChecked);
    }

    void scrollBarGoingKeepsChildIndexes()
    {
        // A reader counts a screen's children, walks the first one (the page) and then
        // asks for the next by index; the page's scroll bar may go in between.
        Accessibility::install();
        QWidget window;
        window.resize(300, 200);
        QScrollArea* scroll = screenScroll(&window);
        scroll->setGeometry(window.rect());
        auto* page = new QWidget;
        page->setMinimumHeight(600);
        scroll->setWidget(page);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QScrollBar* bar = scroll->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());

        QAccessibleInterface* area = QAccessible::queryAccessibleInterface(scroll);
        const int counted = area->childCount();
        QList<QObject*> told;
        for (int i = 0; i < counted; ++i)
            told << area->child(i)->object();
        QVERIFY(told.contains(scroll->viewport()));
        const qsizetype barAt = told.indexOf(bar->parentWidget());
        QVERIFY(barAt >= 0);

        page->setMinimumHeight(50);
        QTRY_VERIFY(!bar->isVisible());
        // Every index the reader was given still names the same element; the bar reads
        // as gone.
        for (int i = 0; i < counted; ++i) {
            QAccessibleInterface* child = area->child(i);
            QVERIFY2(child && child->isValid(), qPrintable(QString::number(i)));
            QCOMPARE(child->object(), told[i]);
        }
        QVERIFY(area->child(int(barAt))->state().invisible);
        QVERIFY(!area->child(int(told.indexOf(scroll->viewport())))->state().invisible);
    }

    void keysActivate_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("space") << int(Qt::Key_Space);
        QTest::newRow("return") << int(Qt::Key_Return);
    }
    void keysActivate()
    {
        QFETCH(int, key);
        auto model = twoServers(QStringLiteral("off"));
        MainTabs tabs(*model);
        QVERIFY(showActive(tabs, QSize(440, 900)));
        QVERIFY(m_f->service.drained());

        // The power control, reached by keyboard, shows the ring and toggles.
        auto* power = home(tabs)->parts().power;
        power->setFocus(Qt::TabFocusReason);
        QVERIFY(power->focusRingShown());
        QTest::keyClick(power, Qt::Key(key));
        QTRY_COMPARE(model->connectCalls, 1);

        // A fastest-server row picks its country.
        auto* top = home(tabs)->findChild<PingTop*>();
        top->setFocus(Qt::TabFocusReason);
        QCOMPARE(top->focusedRow(), 0);
        QTest::keyClick(top, Qt::Key_Tab);
        QCOMPARE(top->focusedRow(), 1);
        QTest::keyClick(top, Qt::Key(key));
        QCOMPARE(model->selected(), std::optional<QString>(QStringLiteral("country:NL")));
        // The picked row reads as selected.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(top);
        QVERIFY(iface->child(iface->childCount() - 1)->state().selected);

        // A tab chosen by keyboard keeps the focus, with its ring, on the new screen.
        auto* servers = tabs.bar()->button(1);
        servers->setFocus(Qt::TabFocusReason);
        QTest::keyClick(servers, Qt::Key(key));
        QCOMPARE(tabs.tab(), Item::servers);
        QCOMPARE(QApplication::focusWidget(), servers);
        QVERIFY(servers->focusRingShown());
        QVERIFY(QAccessible::queryAccessibleInterface(servers)->state().selected);
        QVERIFY(!QAccessible::queryAccessibleInterface(tabs.bar()->button(0))->state().selected);
        // The selection change is told to assistive technology too.
        Accessibility::observe(record);
        QTest::keyClick(servers, Qt::Key_Tab, Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(tabs.tab(), Item::home);
        QCOMPARE(QApplication::focusWidget(), tabs.bar()->button(0));
        bool told = false;
        for (const auto& [type, object] : std::as_const(g_events))
            told |= type == QAccessible::StateChanged && object == tabs.bar()->button(0);
        QVERIFY(told);
    }
};

QUIB_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
