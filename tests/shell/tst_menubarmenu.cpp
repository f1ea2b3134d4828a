// The tray menu's content: its items, texts per phase, enabled rules, the overlay
// check and the commands; and the tray icon's picture.

#include "common/testmain.h"
#include "shellfixture.h"

#include "own/ownstore.h"
#include "platform/trayicon.h"
#include "shell/menubarlabel.h"
#include "shell/menubarmenu.h"

#include <QMenu>
#include <QPainter>
#include <QTest>

using OptText = std::optional<QString>;

// The one test object serves every test and every data row. Each run gets its own fixture in
// init() and builds its model and menu from it as locals, so they are gone before cleanup() drops
// the fixture.
class TestMenuBarMenu : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> m_f;
    // Calls of the two callbacks given to the menu in makeMenu().
    int m_opened = 0;
    int m_quits = 0;

    // The callbacks only count, so triggering the quit item does not end the test run. They
    // capture the test object, which outlives each menu made here.
    std::unique_ptr<MenuBarMenu> makeMenu(AppModel& model)
    {
        return std::make_unique<MenuBarMenu>(
            model, m_f->defaults.store(), [this] { ++m_opened; }, [this] { ++m_quits; });
    }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<ShellFixture>();
        // Without this the counts of an earlier test would carry over, and items() expects exactly
        // 1 of each.
        m_opened = m_quits = 0;
    }
    void cleanup() { m_f.reset(); }

    void items()
    {
        auto model = m_f->make();
        auto menu = makeMenu(*model);
        const QList<QAction*> actions = menu->menu()->actions();
        // A wrong count returns from the test here, so the fixed indexes below, up to actions[6],
        // stay inside the list. The two separators count among the seven.
        QCOMPARE(actions.size(), 7);
        QCOMPARE(actions[0], menu->stateAction());
        QVERIFY(!actions[0]->isEnabled());
        QVERIFY(actions[1]->isSeparator());
        QCOMPARE(actions[2], menu->openAction());
        QCOMPARE(actions[2]->text(), QStringLiteral("Открыть Quib route"));
        QCOMPARE(actions[3], menu->commandAction());
        QCOMPARE(actions[4], menu->overlayAction());
        QCOMPARE(actions[4]->text(), QStringLiteral("Пинг поверх игры"));
        QVERIFY(actions[5]->isSeparator());
        QCOMPARE(actions[6], menu->quitAction());
        QCOMPARE(actions[6]->text(), QStringLiteral("Выйти из Quib route"));
        QCOMPARE(actions[6]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));

        // Triggering goes through the action, as a click does: a disabled item would call nothing
        // and leave the count at 0.
        menu->openAction()->trigger();
        QCOMPARE(m_opened, 1);
        menu->quitAction()->trigger();
        QCOMPARE(m_quits, 1);
    }

    // The expected state line and command text for each phase. The stopping column moves the
    // tunnel's status after the report was fed, so its row has a report that still says connected.
    void texts_data()
    {
        QTest::addColumn<QString>("state");
        // No value means that the report carries no "profile" key at all, which differs from an
        // empty name.
        QTest::addColumn<OptText>("profile");
        QTest::addColumn<bool>("stopping");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("command");
        const QString off = QStringLiteral("Подключить"), on = QStringLiteral("Отключить");
        QTest::newRow("off") << "offline" << OptText() << false << "Не защищено" << off;
        QTest::newRow("searching") << "racing" << OptText() << false << "Подключаюсь…" << on;
        QTest::newRow("connecting") << "connecting" << OptText("🇩🇪 Берлин") << false << "Подключаюсь…" << on;
        // A profile name led by a flag reads as the flag's country and the city is dropped: "🇩🇪
        // Берлин" gives "Германия". The next row has no flag, so its name is shown as it is.
        QTest::newRow("on, country") << "connected" << OptText("🇩🇪 Берлин") << false << "Защищено · Германия"
                                     << on;
        QTest::newRow("on, own server")
            << "connected" << OptText("Домашний") << false << "Защищено · Домашний" << on;
        QTest::newRow("on, no profile") << "connected" << OptText() << false << "Защищено" << on;
        QTest::newRow("reasserting") << "recovering" << OptText("🇩🇪 Берлин") << false << "Защищено · Германия"
                                     << off;
        QTest::newRow("stopping") << "connected" << OptText() << true << "Отключаюсь…" << off;
    }
    void texts()
    {
        QFETCH(QString, state);
        QFETCH(OptText, profile);
        QFETCH(bool, stopping);
        QFETCH(QString, line);
        QFETCH(QString, command);
        auto model = m_f->make();
        auto menu = makeMenu(*model);
        // The menu follows the model after it was built.
        QJsonObject report{{"state", state}};
        if (profile)
            report.insert("profile", *profile);
        model->feed(report);
        // The status is set after the report, so the line has to follow the later change:
        // "connected" and then disconnecting reads "Отключаюсь…".
        if (stopping)
            model->setVpn(VpnStatus::disconnecting);
        QCOMPARE(menu->stateAction()->text(), line);
        QCOMPARE(menu->commandAction()->text(), command);
    }

    // An own server's id reads by its listed name, as on the home screen, even when the
    // list comes after the id; a name led by a country's flag still reads as itself.
    void ownServerReadsByName_data()
    {
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("line");
        QTest::newRow("not listed yet") << ""
                                        << "Защищено · own:42";
        QTest::newRow("plain name") << "Офис"
                                    << "Защищено · Офис";
        // The flag is dropped but the name stays, "Дом" and not the country, unlike a flagged
        // profile name in texts_data().
        QTest::newRow("name with a flag") << "🇳🇱 Дом"
                                          << "Защищено · Дом";
    }
    void ownServerReadsByName()
    {
        QFETCH(QString, listed);
        QFETCH(QString, line);
        // The store is shared by the whole process. A list left by a test that stopped early would
        // name the server too soon and break the first check.
        OwnStore::shared().setServers({});
        auto model = m_f->make();
        auto menu = makeMenu(*model);
        model->feed(QJsonObject{{"state", "connected"}, {"profile", "own:42"}});
        QCOMPARE(menu->stateAction()->text(), QStringLiteral("Защищено · own:42"));
        if (!listed.isEmpty()) {
            // Server 7 comes first in the list, so the name has to be found by the id 42; taking
            // the first entry would show "Другой".
            OwnStore::shared().setServers({OwnServer{7, QStringLiteral("Другой"), {}, {}, {}, {}, {}, {}},
                                           OwnServer{42, listed, {}, {}, {}, {}, {}, {}}});
        }
        // No report is fed between the new list and this check: the change of the store alone has
        // to refresh the text.
        QCOMPARE(menu->stateAction()->text(), line);
        // With the list gone the line falls back to the raw id, and the next test finds the store
        // empty.
        OwnStore::shared().setServers({});
        QCOMPARE(menu->stateAction()->text(), QStringLiteral("Защищено · own:42"));
    }

    // A very long server name is cut in the state line: the menu keeps its width.
    void longNameKeepsMenuWidth()
    {
        const QString name = QString(200, u'Ш');
        OwnStore::shared().setServers({OwnServer{42, name, {}, {}, {}, {}, {}, {}}});
        auto model = m_f->make();
        auto menu = makeMenu(*model);
        model->feed(QJsonObject{{"state", "connected"}, {"profile", "own:42"}});
        // A copy, because clearing the store changes the action's text back to the id.
        const QString line = menu->stateAction()->text();
        OwnStore::shared().setServers({});
        QVERIFY2(line.startsWith(QStringLiteral("Защищено · ШШШ")), qPrintable(line));
        // The cut ends in the single character U+2026, not in three dots.
        QVERIFY2(line.endsWith(QChar(0x2026)), qPrintable(line));
        QVERIFY2(menu->menu()->sizeHint().width() <= MenuBarMenuLook().stateLineWidth + 120,
                 qPrintable(QString::number(menu->menu()->sizeHint().width())));
    }

    // The command is enabled when the user is logged in and the model is not busy. The tunnel's
    // state plays no part: offline and connected give the same answer.
    void commandEnabled_data()
    {
        QTest::addColumn<bool>("in");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("logged in") << true << "offline" << false << true;
        QTest::newRow("logged in, connected") << true << "connected" << false << true;
        QTest::newRow("busy") << true << "connected" << true << false;
        QTest::newRow("logged out") << false << "offline" << false << false;
        QTest::newRow("logged out, connected") << false << "connected" << false << false;
    }
    void commandEnabled()
    {
        QFETCH(bool, in);
        QFETCH(QString, state);
        QFETCH(bool, busy);
        QFETCH(bool, enabled);
        auto model = m_f->make();
        auto menu = makeMenu(*model);
        model->feed(QJsonObject{{"loggedIn", in}, {"state", state}});
        model->setBusy(busy);
        QCOMPARE(menu->commandAction()->isEnabled(), enabled);
        // Ending the busy time has to refresh the item by itself. The "busy" row goes from
        // disabled to enabled here, while the logged out rows stay disabled.
        model->setBusy(false);
        QCOMPARE(menu->commandAction()->isEnabled(), in);
    }

    // The command leaves the choice to the model's toggle: one call, one request.
    void commandToggles_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("connects");
        QTest::addColumn<int>("disconnects");
        QTest::newRow("off connects") << "offline" << 1 << 0;
        QTest::newRow("reasserting disconnects") << "recovering" << 0 << 1;
    }
    void commandToggles()
    {
        QFETCH(QString, state);
        QFETCH(int, connects);
        QFETCH(int, disconnects);
        FakeService& service = m_f->service.service;
        // The answers are in place before the model exists, so no request it makes to these two
        // endpoints goes unanswered.
        service.on(Endpoints::disconnect, FakeService::Reply::json("{}"));
        service.on(Endpoints::status, FakeService::Reply::json(statusJson()));
        auto model = m_f->make();
        auto menu = makeMenu(*model);
        model->feed(QJsonObject{{"state", state}});
        menu->commandAction()->trigger();
        // Connects are counted on the model, disconnects as requests that reached the service. An
        // expected 0 passes at once here, so it proves nothing yet.
        QTRY_COMPARE(model->connectCalls, connects);
        QTRY_COMPARE(service.count(Endpoints::disconnect), disconnects);
        QTRY_VERIFY(!model->busy());
        QVERIFY(m_f->service.drained());
        // Counted again once the model is idle and the service has drained: this catches a second
        // request, or one of the wrong kind, that came after the first checks passed.
        QCOMPARE(model->connectCalls, connects);
        QCOMPARE(service.count(Endpoints::disconnect), disconnects);
    }

    void overlayCheck()
    {
        UserDefaults& store = m_f->defaults.store();
        auto model = m_f->make();
        auto menu = makeMenu(*model);
        QAction* overlay = menu->overlayAction();
        QVERIFY(overlay->isCheckable());
        // Absent reads as on.
        QVERIFY(overlay->isChecked());
        // Showing the default must not write it: the key is still absent after the menu was built
        // and read.
        QVERIFY(!store.contains(MenuBarMenu::overlayKey));
        overlay->trigger();
        // The key is spelled out instead of taken from overlayKey, so a change of the stored name
        // fails here. Comparing optionals tells a stored false from a missing value.
        QCOMPARE(store.boolValue(QStringLiteral("gameOverlay")), std::optional<bool>(false));
        QVERIFY(!overlay->isChecked());
        // A write elsewhere shows at once.
        store.set(QStringLiteral("gameOverlay"), true);
        QVERIFY(overlay->isChecked());
    }

    // The tray's picture follows the tunnel, but it is drawn only when something shows it:
    // with no tray host (as here) a launch and its changes of state draw none.
    void trayPictureDrawnWhenShown()
    {
        auto model = m_f->make();
        QMenu menu;
        TrayIcon tray(&menu);
        // The counter is static and other tests draw icons too, so only the difference from this
        // value means anything.
        const int before = MenuBarLabel::iconsDrawn();
        MenuBarLabel label(*model, tray);
        tray.show();
        model->feed(QJsonObject{{"state", "connected"}});
        model->setVpn(VpnStatus::connected);
        // The icon is set although nothing was drawn: the drawing waits until a pixmap is asked
        // for.
        QVERIFY(!tray.icon().isNull());
        QCOMPARE(MenuBarLabel::iconsDrawn(), before);

        const QImage shown = tray.icon().pixmap(64).toImage();
        QCOMPARE(MenuBarLabel::iconsDrawn(), before + 1);
        // The strongest pixel gives the picture's opacity, since smoothed edges are fainter than
        // the body of the mark.
        int maxAlpha = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                maxAlpha = std::max(maxAlpha, qAlpha(shown.pixel(x, y)));
        QCOMPARE(maxAlpha, 255); // connected: at full strength
        // Asking for another size must not count as another drawing.
        tray.icon().pixmap(32);
        QCOMPARE(MenuBarLabel::iconsDrawn(), before + 1);
    }

    void labelOpacity_data()
    {
        QTest::addColumn<int>("vpn");
        QTest::addColumn<double>("opacity");
        // The enum's key names the row and, through the row's tag, the picture saved at the end of
        // labelOpacity(). Connected expects 1.0 and the other five statuses 0.45.
        for (auto v : {VpnStatus::invalid, VpnStatus::disconnected, VpnStatus::connecting,
                       VpnStatus::connected, VpnStatus::reasserting, VpnStatus::disconnecting})
            QTest::newRow(QMetaEnum::fromType<VpnStatus>().valueToKey(int(v)))
                << int(v) << (v == VpnStatus::connected ? 1.0 : 0.45);
    }
    void labelOpacity()
    {
        QFETCH(int, vpn);
        QFETCH(double, opacity);
        QCOMPARE(MenuBarLabel::opacity(VpnStatus(vpn)), opacity);
        // The picture itself carries the dimming.
        const QImage image = MenuBarLabel::icon(VpnStatus(vpn)).pixmap(64).toImage();
        int maxAlpha = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                maxAlpha = std::max(maxAlpha, qAlpha(image.pixel(x, y)));
        // At 0.45 the strongest alpha should be 255 * 0.45 = 114.75, rounded to 115, so 113 to 117
        // passes. At 1.0 it is 253 to 255.
        QVERIFY2(std::abs(maxAlpha - qRound(255 * opacity)) <= 2, qPrintable(QString::number(maxAlpha)));

        // On a light panel and on a dark one, dimmed or not, a good part of the mark stands
        // out from the panel by a clear step of lightness.
        const QList<QColor> panels{QColor(Qt::white), QColor(236, 236, 236), QColor(40, 40, 40),
                                   QColor(Qt::black)};
        // One cell for each panel, side by side. The strip needs no fill, because every cell is
        // covered whole by an opaque picture.
        QImage strip(image.width() * int(panels.size()), image.height(), QImage::Format_ARGB32_Premultiplied);
        QPainter onStrip(&strip);
        for (const QColor& panel : panels) {
            QImage shown(image.size(), QImage::Format_ARGB32_Premultiplied);
            shown.fill(panel);
            {
                // The inner block ends this painter before the picture is copied to the strip and
                // its pixels are read.
                QPainter p(&shown);
                p.drawImage(0, 0, image);
            }
            onStrip.drawImage(image.width() * int(panels.indexOf(panel)), 0, shown);
            // Counts pixels whose grey differs from the panel's by at least 70 of 255. At 0.45
            // opacity a pixel needs a grey of about 156 or more to pass on black, and about 99 or
            // less on white. No single grey does both, so the mark needs light and dark parts.
            int standsOut = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    standsOut += std::abs(qGray(shown.pixel(x, y)) - qGray(panel.rgb())) >= 70;
            // For a picture of 64 by 64, 300 pixels are about 7% of its 4096.
            QVERIFY2(standsOut >= 300, qPrintable(panel.name() + QStringLiteral(": %1").arg(standsOut)));
        }
        // The painter has to let go of the strip before the strip is saved.
        onStrip.end();
        QVERIFY(
            strip.save(testOutputDir() + QStringLiteral("/tray-icon-%1.png").arg(QTest::currentDataTag())));
    }
};

QUIB_TEST_MAIN(TestMenuBarMenu)
#include "tst_menubarmenu.moc"
