// The server list: its rows, picks, notes, refresh and result line.

#include "common/testmain.h"
#include "serversfixture.h"
#include "shell/shellfixture.h"

#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/kit/navstack.h"
#include "design/motion/quibframeclock.h"
#include "design/motion/quibtransitionlayer.h"
#include "home/homeview.h"
#include "home/servercard.h"
#include "platform/announcer.h"
#include "platform/haptics.h"
#include "screen/quibscreen.h"
#include "servers/elidednote.h"
#include "servers/refreshbutton.h"
#include "servers/refreshtoast.h"
#include "servers/servercounts.h"
#include "servers/serversview.h"
#include "shell/maintabs.h"

#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {
// A country group's id is "country:" plus its two-letter code. A server without a flag is a group
// of its own, with the server's name as the id, as "Узел 4999" shows further down.
const QString de = QStringLiteral("country:DE");
const QString nl = QStringLiteral("country:NL");

// Four servers that make three groups in this order: Germany with two, the Netherlands with one,
// and an own server without a flag. Row counts, row positions and the text of the refresh line are
// checked against this shape, so a change here has to be carried into those tests.
QList<Profile> shortList()
{
    return {server(QStringLiteral("🇩🇪 Франкфурт")), server(QStringLiteral("🇩🇪 Берлин")),
            server(QStringLiteral("🇳🇱 Амстердам")), server(QStringLiteral("Дача"), true)};
}

// Gives the titles shown by the rows in their order on the view, not the group ids. The automatic
// row is not among them.
QStringList rowIds(ServersView& view)
{
    QStringList ids;
    for (ServerRow* row : view.countryRows())
        ids.append(row->data().title);
    return ids;
}

// Puts the model into the connected state by feeding it a status. Fields in `extra` are inserted
// last, and QJsonObject::insert replaces an existing key, so a test can override a default such as
// "profile" as well as add fields such as "pick" or "autoFrom".
void connected(TestModel& m, const QJsonObject& extra = {})
{
    m.setVpnKnown(true);
    QJsonObject s{{"state", "connected"}, {"connected", true}, {"profile", "🇩🇪 Берлин"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        s.insert(it.key(), it.value());
    m.feed(s);
}
} // namespace

// Each test builds its own model from the fixture, puts a list into it directly or through the
// fake service, and then reads the view through parts() and countryRows(). Pauses of the view go
// to the fixture's sleeper: `pending` holds those not yet woken, `asked` records the lengths
// requested, and wakeAll() ends them without real time passing.
class TestServerList : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> m_f;

    // A screen whose waits the test wakes by hand.
    std::unique_ptr<ServersView> makeView(TestModel& model, std::function<void()> onPick = {})
    {
        auto view = std::make_unique<ServersView>(model, std::move(onPick));
        // Set before the view is shown or refreshed, so the pauses of a refresh already go to the
        // hand-woken sleeper.
        view->setSleeper(m_f->sleeper.sleeper());
        return view;
    }

private Q_SLOTS:
    // The theme, haptics and announcer are shared by the whole process, so what an earlier test
    // left in them has to go before the counts and texts here mean anything.
    void init()
    {
        m_f = std::make_unique<ShellFixture>();
        QuibTheme::shared().setPalette(QuibPalette::brandPalette());
        Haptics::shared().clear();
        Announcer::shared().clear();
    }
    // Runs after the test function has returned, so the models and views it held as locals are
    // gone before the fixture they were made from.
    void cleanup() { m_f.reset(); }

    // The numbers cover the Russian plural forms, which follow the last digits: 1, 21 and 101 take
    // the singular, 2 to 4 and 22 the second form, the others the third. 11 to 14 break the
    // last-digit rule, and so do 111 and 112, which is why 111 is here next to 101.
    void counts_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("servers");
        QTest::addColumn<QString>("countries");
        QTest::addColumn<QString>("serversEn");
        QTest::addColumn<QString>("countriesEn");
        // The texts arrive as plain char pointers, so they are decoded as UTF-8 explicitly. The
        // number itself names the data row.
        const auto row = [](int n, const char* s, const char* c, const char* se, const char* ce) {
            QTest::addRow("%d", n) << n << QString::fromUtf8(s) << QString::fromUtf8(c)
                                   << QString::fromUtf8(se) << QString::fromUtf8(ce);
        };
        row(0, "0 серверов", "0 стран", "0 servers", "0 countries");
        row(1, "1 сервер", "1 страна", "1 server", "1 country");
        row(2, "2 сервера", "2 страны", "2 servers", "2 countries");
        row(4, "4 сервера", "4 страны", "4 servers", "4 countries");
        row(5, "5 серверов", "5 стран", "5 servers", "5 countries");
        row(11, "11 серверов", "11 стран", "11 servers", "11 countries");
        row(12, "12 серверов", "12 стран", "12 servers", "12 countries");
        row(13, "13 серверов", "13 стран", "13 servers", "13 countries");
        row(14, "14 серверов", "14 стран", "14 servers", "14 countries");
        // The two languages part here: Russian goes back to the singular at 21, while English
        // keeps the plural for everything but 1.
        row(21, "21 сервер", "21 страна", "21 servers", "21 countries");
        row(22, "22 сервера", "22 страны", "22 servers", "22 countries");
        row(101, "101 сервер", "101 страна", "101 servers", "101 countries");
        row(111, "111 серверов", "111 стран", "111 servers", "111 countries");
        row(112, "112 серверов", "112 стран", "112 servers", "112 countries");
        row(1000, "1000 серверов", "1000 стран", "1000 servers", "1000 countries");
    }
    // The second argument picks the language: true gives English, false Russian.
    void counts()
    {
        QFETCH(int, n);
        QFETCH(QString, servers);
        QFETCH(QString, countries);
        QFETCH(QString, serversEn);
        QFETCH(QString, countriesEn);
        QCOMPARE(serversCount(n, false), servers);
        QCOMPARE(countriesCount(n, false), countries);
        QCOMPARE(serversCount(n, true), serversEn);
        QCOMPARE(countriesCount(n, true), countriesEn);
    }

    // Follows one view through three states of the same model: a fresh list, ping results, and an
    // empty list. The view is not rebuilt in between, so it has to follow the model's changes by
    // itself.
    void rowsFollowTheGroups()
    {
        auto model = m_f->make();
        model->setProfiles(shortList());
        auto view = makeView(*model);

        // No servers would leave the automatic row alone; here: one row per group in order.
        const QList<ServerRow*> rows = view->countryRows();
        // Four servers give three rows, because Frankfurt and Berlin share the German one.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0]->data().flag, QStringLiteral("🇩🇪"));
        QCOMPARE(rows[0]->data().title, QStringLiteral("Германия"));
        QCOMPARE(rows[0]->data().subtitle, QStringLiteral("2 сервера"));
        QCOMPARE(rows[1]->data().subtitle, QStringLiteral("1 сервер"));
        QCOMPARE(rows[2]->data().title, QStringLiteral("Дача"));
        QCOMPARE(rows[2]->data().subtitle, QStringLiteral("своё"));
        QVERIFY(view->parts().automatic->data().selected);
        // The automatic row has no flag at all, which differs from having an empty one.
        QVERIFY(!view->parts().automatic->data().flag);
        QCOMPARE(view->parts().automatic->data().title, QStringLiteral("Автоматически"));
        QCOMPARE(view->parts().automatic->data().subtitle, QStringLiteral("Самый быстрый сервер"));

        // Ping results sort the countries and give each its best badge.
        ProbeMap probe;
        // Results are keyed by the full server name, flag included; a key that differs from the
        // name in the list would match no server.
        probe.insert(QStringLiteral("🇩🇪 Франкфурт"),
                     probeResult(120, std::nullopt, QStringLiteral("🇩🇪 Франкфурт")));
        // Germany's best is the smaller of 120 and 90, so it stands behind the Netherlands with
        // 30. The own server has no result and stays last.
        probe.insert(QStringLiteral("🇩🇪 Берлин"), probeResult(90, std::nullopt, QStringLiteral("🇩🇪 Берлин")));
        probe.insert(QStringLiteral("🇳🇱 Амстердам"),
                     probeResult(30, std::nullopt, QStringLiteral("🇳🇱 Амстердам")));
        // Taken before the results arrive, so that the check after the sort can compare the widget
        // itself and not just its title.
        ServerRow* germany = view->countryRow(de);
        model->setProbe(probe);
        QCOMPARE(rowIds(*view), (QStringList{QStringLiteral("Нидерланды"), QStringLiteral("Германия"),
                                             QStringLiteral("Дача")}));
        QCOMPARE(view->countryRow(de), germany); // the same row, moved
        QCOMPARE(germany->data().probe->rtt, 90);

        // An empty list leaves only the automatic row.
        model->setProfiles({});
        QVERIFY(view->countryRows().isEmpty());
        QVERIFY(view->parts().automatic->data().selected);
    }

    // An invalid QVariant in "before" and "after" stands for the automatic choice. "connects" is
    // the number of connect calls the click should cause: one if the tunnel is up and the choice
    // changes, otherwise none.
    void picks_data()
    {
        QTest::addColumn<bool>("up");
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QString>("row"); // "auto" or a group id
        QTest::addColumn<QVariant>("after");
        QTest::addColumn<int>("connects");
        const QVariant none;
        QTest::newRow("country, off") << false << none << de << QVariant(de) << 0;
        QTest::newRow("country, connected") << true << none << de << QVariant(de) << 1;
        QTest::newRow("other country, connected") << true << QVariant(nl) << de << QVariant(de) << 1;
        // Going back to automatic counts as a change like any other and connects again; the next
        // row is the same click with nothing to change.
        QTest::newRow("automatic, connected") << true << QVariant(de) << QStringLiteral("auto") << none << 1;
        QTest::newRow("automatic again, connected") << true << none << QStringLiteral("auto") << none << 0;
        QTest::newRow("same country, connected") << true << QVariant(de) << de << QVariant(de) << 0;
        QTest::newRow("same country, off") << false << QVariant(de) << de << QVariant(de) << 0;
    }
    void picks()
    {
        QFETCH(bool, up);
        QFETCH(QVariant, before);
        QFETCH(QString, row);
        QFETCH(QVariant, after);
        QFETCH(int, connects);
        // Turns a table cell into the model's form: an invalid variant becomes nullopt, the
        // automatic choice.
        const auto selection = [](const QVariant& v) {
            return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
        };

        auto model = m_f->make();
        model->setProfiles(shortList());
        model->setSelected(selection(before));
        // The status names the same pick as the selection just set, so that feeding it does not
        // move the choice before the click.
        if (up)
            connected(*model, QJsonObject{{"pick", before.isValid() ? before.toString() : QString()}});
        // Put in after the selection and the status, so that its presence at the end tells what
        // the click did and not what the preparation did.
        model->setMessage(QStringLiteral("старая ошибка"));
        model->connectCalls = 0;

        MainTabs tabs(*model);
        tabs.resize(440, 840);
        tabs.show();
        tabs.setTab(MainTabs::Item::servers);
        // The servers tab has the list as the root of its stack. The cast gives null if another
        // screen is there, and the check below stops the test before the pointer is used.
        auto* view = qobject_cast<ServersView*>(tabs.stack()->root());
        QVERIFY(view);
        ServerRow* target = row == u"auto" ? view->parts().automatic : view->countryRow(row);
        QVERIFY(target);
        // Switching tabs may have asked for haptics too; from here the record holds just what the
        // click causes.
        Haptics::shared().clear();
        QTest::mouseClick(target, Qt::LeftButton);

        QCOMPARE(model->selected(), selection(after));
        QCOMPARE(model->connectCalls, connects);
        // A changed choice clears the message line; the same one leaves it.
        QCOMPARE(model->message().has_value(), before == after);
        QCOMPARE(tabs.tab(), MainTabs::Item::home);
        // The tab changes at once, but the root screen may be swapped a little later, so this
        // check waits for it.
        QTRY_VERIFY(qobject_cast<HomeView*>(tabs.stack()->root()));
        // The rows' own selection haptic plays only when the choice moved.
        QCOMPARE(Haptics::shared().requests().count(Haptics::Kind::selection), before == after ? 1 : 3);
    }

    // The speed button belongs to the state without a tunnel. The info line needs a tunnel and no
    // ping results. Both notes need a tunnel, and the automatic note also needs the choice to be
    // automatic.
    void blocksAboveTheRows_data()
    {
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("probed");
        QTest::addColumn<QVariant>("selected");
        QTest::addColumn<QString>("autoFrom");
        QTest::addColumn<QString>("aiExit");
        QTest::addColumn<bool>("speedButton");
        QTest::addColumn<bool>("infoLine");
        QTest::addColumn<QString>("autoNote"); // empty: none
        QTest::addColumn<QString>("aiNote");   // empty: none
        const QVariant none;
        const QString fallback = QStringLiteral("Германия не отвечала — включён автовыбор");
        const QString ai = QStringLiteral("Нейросети · Финляндия");
        const QString fi = QStringLiteral("🇫🇮 Хельсинки");
        // The status carries both "autoFrom" and "aiExit" here, yet no note is expected: the
        // fields alone are not enough while the tunnel is down.
        QTest::newRow("off") << false << false << none << "DE" << fi << true << false << ""
                             << "";
        QTest::newRow("off, probed") << false << true << none << ""
                                     << "" << true << false << ""
                                     << "";
        QTest::newRow("on, no probes") << true << false << none << ""
                                       << "" << false << true << ""
                                       << "";
        QTest::newRow("on, probed") << true << true << none << ""
                                    << "" << false << false << ""
                                    << "";
        QTest::newRow("on, automatic after a fallback") << true << true << none << "DE"
                                                        << "" << false << false << fallback << "";
        // The same fallback field as in the row above, but with a country chosen the note about
        // automatic choice stays away.
        QTest::newRow("on, a country chosen") << true << true << QVariant(nl) << "DE"
                                              << "" << false << false << ""
                                              << "";
        // A code without a region name appears in the note as it is, so the text begins with "XQ"
        // and not with an empty space.
        QTest::newRow("on, unknown region") << true << true << none << "XQ"
                                            << "" << false << false << "XQ не отвечала — включён автовыбор"
                                            << "";
        // The field holds a server's name, "🇫🇮 Хельсинки", and the note shows the country of its
        // flag, not the city.
        QTest::newRow("on, neural route") << true << true << none << "" << fi << false << false << "" << ai;
    }
    void blocksAboveTheRows()
    {
        QFETCH(bool, up);
        QFETCH(bool, probed);
        QFETCH(QVariant, selected);
        QFETCH(QString, autoFrom);
        QFETCH(QString, aiExit);
        QFETCH(bool, speedButton);
        QFETCH(bool, infoLine);
        QFETCH(QString, autoNote);
        QFETCH(QString, aiNote);

        auto model = m_f->make();
        model->setProfiles(shortList());
        auto view = makeView(*model);
        if (selected.isValid())
            model->setSelected(selected.toString());
        // One result for one server is enough to count as probed: the info line goes although the
        // other servers have none.
        if (probed) {
            ProbeMap probe;
            probe.insert(QStringLiteral("🇩🇪 Берлин"),
                         probeResult(40, std::nullopt, QStringLiteral("🇩🇪 Берлин")));
            model->setProbe(probe);
        }
        // Empty table cells are left out of the status altogether, so those rows test a missing
        // field and not one with an empty text.
        QJsonObject extra;
        if (!autoFrom.isEmpty())
            extra.insert("autoFrom", autoFrom);
        if (!aiExit.isEmpty())
            extra.insert("aiExit", aiExit);
        // The pick keeps the selection as it is while connected.
        extra.insert("pick", selected.isValid() ? selected.toString() : QString());
        // With the tunnel down the same fields are fed without the connected state, so a missing
        // note is due to the state and not to missing data.
        if (up)
            connected(*model, extra);
        else
            model->feed(extra);

        // The view is not shown in this test, so isVisible() would be false for every block.
        // isHidden() tells whether the block itself was hidden, whatever its parent does.
        QCOMPARE(!view->parts().speedSlot->isHidden(), speedButton);
        QCOMPARE(!view->parts().infoSlot->isHidden(), infoLine);
        QCOMPARE(!view->parts().autoNote->isHidden(), !autoNote.isEmpty());
        if (!autoNote.isEmpty())
            QCOMPARE(view->parts().autoNote->text(), autoNote);
        QCOMPARE(!view->parts().aiNote->isHidden(), !aiNote.isEmpty());
        // This note can be shortened to fit its width, and the view has no real layout here, so
        // the whole text is compared.
        if (!aiNote.isEmpty())
            QCOMPARE(view->parts().aiNote->fullText(), aiNote);
    }

    // No new status arrives after the click: the last one still says "autoFrom" is DE. The note
    // has to go because the selection changed, not because the field did.
    void autoNoteGoesWhenACountryIsPicked()
    {
        auto model = m_f->make();
        model->setProfiles(shortList());
        // The view gets an empty pick callback, so a click stays on this screen and the row has to
        // cope with there being nothing to call.
        QScopedPointer<QuibScreen> screen(quibScreen(new ServersView(*model, {}), *model));
        auto* view = static_cast<ServersView*>(screen->content());
        view->setSleeper(m_f->sleeper.sleeper());
        screen->resize(440, 900);
        screen->show();
        connected(*model, QJsonObject{{"autoFrom", "DE"}, {"pick", ""}});
        QVERIFY(!view->parts().autoNote->isHidden());

        QTest::mouseClick(view->countryRow(nl), Qt::LeftButton);
        QCOMPARE(model->selected(), nl);
        QVERIFY(view->parts().autoNote->isHidden());
        QCOMPARE(model->connectCalls, 1);
    }

    // Goes through real loading and layout: blocks appear one after another in a screen already
    // shown, and the positions are measured once they are all in place.
    void screenGrowsWithoutOverlap()
    {
        // A live screen: the list arrives, the tunnel comes up, a note appears.
        auto model = m_f->make();
        // The reply has to be ready before the screen is shown, because showing it with an empty
        // model starts the load.
        m_f->fake().on(Endpoints::profiles, FakeService::Reply::json(profilesJson(shortList())));
        QScopedPointer<QuibScreen> screen(quibScreen(new ServersView(*model, {}), *model));
        auto* view = static_cast<ServersView*>(screen->content());
        screen->resize(440, 900);
        screen->show();
        QTRY_COMPARE(view->countryRows().size(), 3);
        QTRY_VERIFY(view->shown()); // the first load ends the wait for rows
        connected(*model, QJsonObject{{"autoFrom", "DE"}, {"aiExit", "🇫🇮 Хельсинки"}, {"pick", ""}});
        QApplication::processEvents();
        // Showing and hiding blocks only marks the layout as out of date. Activating it here makes
        // the geometry read below the final one.
        view->parts().scroll->widget()->layout()->activate();

        // The column's blocks; the list of choices counts by its rows.
        QWidget* page = view->parts().scroll->widget();
        QList<QWidget*> blocks;
        for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w->isHidden())
                continue;
            // A child that holds rows directly is the container of the choices. It is replaced by
            // its rows, so that overlaps between them are found too; any other child counts as one
            // block.
            const QList<ServerRow*> rows = w->findChildren<ServerRow*>(Qt::FindDirectChildrenOnly);
            if (rows.isEmpty())
                blocks.append(w);
            for (ServerRow* row : rows)
                if (!row->isHidden())
                    blocks.append(row);
        }
        // The rows sit deeper than the other blocks, so the positions are mapped to the page to
        // make them comparable.
        const auto placed = [page](QWidget* w) { return QRect(w->mapTo(page, QPoint()), w->size()); };
        // findChildren() follows the object tree and not the screen, while the overlap check needs
        // neighbours from top to bottom.
        std::sort(blocks.begin(), blocks.end(),
                  [&](QWidget* a, QWidget* b) { return placed(a).y() < placed(b).y(); });
        QVERIFY(blocks.size() >= 6); // info line, two notes, automatic row, three countries
        for (int i = 1; i < blocks.size(); ++i) {
            // QRect::bottom() is the last line inside the rectangle, so blocks that touch still
            // pass: one at y 0 with height 10 has bottom 9, and the next may start at 10.
            QVERIFY2(placed(blocks[i]).top() > placed(blocks[i - 1]).bottom(),
                     qPrintable(QStringLiteral("block %1 overlaps the one above").arg(i)));
            // Blocks could also avoid overlapping by being squeezed, so their height is held
            // against the least they need.
            QVERIFY(blocks[i]->height() >= blocks[i]->minimumSizeHint().height());
        }
        QCOMPARE(view->parts().aiNote->text(),
                 QStringLiteral("Нейросети · Финляндия")); // room enough: not cut
        saveScreenPng(*screen, QStringLiteral("servers-live-notes"));
    }

    // The model starts without a list, so the view has to load one itself when shown and keep its
    // entrance back until the answer is there, good or bad.
    void entranceWaitsForTheFirstLoad()
    {
        auto model = m_f->make();
        FakeService::Reply slow = FakeService::Reply::json(profilesJson(shortList()));
        // The delay keeps the answer away long enough for the waiting state to be seen right after
        // show().
        slow.delayMs = 100;
        m_f->fake().on(Endpoints::profiles, slow);
        ServersView view(*model, {});
        QSignalSpy spy(&view, &ServersView::shownChanged);
        view.resize(440, 800);
        view.show();
        QVERIFY(!view.shown()); // waiting for the list
        QTRY_VERIFY(view.shown());
        QCOMPARE(m_f->count(Endpoints::profiles), 1);
        // One signal for the whole entrance: the rows come in together with the screen and not in
        // a second step.
        QCOMPARE(spy.count(), 1);
        for (ServerRow* row : view.countryRows())
            QCOMPARE(row->entranceTarget(), 1.0);

        // A failed first load still shows the screen, with only the automatic row.
        auto second = m_f->make();
        m_f->fake().on(Endpoints::profiles, FakeService::Reply::json("{}", 500));
        ServersView empty(*second, {});
        empty.show();
        QTRY_VERIFY(empty.shown());
        QVERIFY(empty.countryRows().isEmpty());
    }

    // Steps through a refresh: the request runs, the rows leave, a pause of 120 ms, the rows
    // return with the result line, and 2.5 s later the line goes. The test ends both pauses by
    // hand, so the state on either side of them can be checked.
    void refreshSucceeds()
    {
        auto model = m_f->make();
        model->setProfiles(shortList());
        QList<Profile> fresh = shortList();
        fresh.append(server(QStringLiteral("🇫🇮 Хельсинки")));
        FakeService::Reply reply = FakeService::Reply::json(profilesJson(fresh));
        // Without a delay the request could be over before the checks of the running state.
        reply.delayMs = 50;
        m_f->fake().on(Endpoints::profiles, reply);
        auto view = makeView(*model);
        view->resize(440, 800);
        view->show();
        // With a list already in the model there is nothing to wait for, so the view is shown at
        // once.
        QVERIFY(view->shown());
        // Attached after the entrance, so it counts only the changes made by the refresh.
        QSignalSpy shown(view.get(), &ServersView::shownChanged);
        model->setMessage(QStringLiteral("старая ошибка"));

        // The task is held and not awaited, because the checks need the moments in the middle of
        // it.
        auto task = view->refresh();
        QVERIFY(view->refreshing());
        QVERIFY(!view->parts().refreshButton->isEnabled());
        QVERIFY(!model->message()); // cleared at the start
        // The rows leave, and come back after the short pause.
        QTRY_COMPARE(m_f->sleeper.pending.size(), 1);
        // By the time this pause starts the request is over, so the button is usable again
        // although the rows are still out.
        QCOMPARE(m_f->sleeper.asked.last(), std::chrono::milliseconds(120));
        QVERIFY(!view->refreshing());
        QVERIFY(view->parts().refreshButton->isEnabled());
        // The one change so far is the hiding; the return waits for wakeAll().
        QCOMPARE(shown.count(), 1);
        QVERIFY(!view->shown());
        QCOMPARE(view->countryRows().first()->entranceTarget(), 0.0);
        m_f->sleeper.wakeAll();
        QTRY_VERIFY(view->shown());
        QCOMPARE(view->countryRows().first()->entranceTarget(), 1.0);

        // The own server counts as a country here: Germany, the Netherlands, Finland and "Дача"
        // make four, with five servers between them.
        const QString text = QStringLiteral("Обновлено: 4 страны, 5 серверов");
        QCOMPARE(view->toast(), text);
        QVERIFY(!view->parts().toast->failed());
        QCOMPARE(view->parts().toast->text(), text);
        QCOMPARE(Announcer::shared().announced(), QStringList{text});
        QCOMPARE(Haptics::shared().requests().count(Haptics::Kind::success), 1);
        // A refresh by the user adds refresh=1 to the path; the reply alone would not show that
        // the service was asked for a new list.
        QCOMPARE(m_f->fake().requests(Endpoints::profiles).last().path,
                 QStringLiteral("/api/profiles?refresh=1"));
        QCOMPARE(view->countryRows().size(), 4);

        // The line stays 2.5 s, then goes (another success haptic).
        QCOMPARE(m_f->sleeper.asked.last(), std::chrono::milliseconds(2500));
        m_f->sleeper.wakeAll();
        QVERIFY(!view->toast());
        QCOMPARE(Haptics::shared().requests().count(Haptics::Kind::success), 2);
    }

    // However many rows, cards and layouts read them, the servers are grouped once per
    // new list (a long one on the reading worker), their names keyed for sorting with
    // it; a pick or a test's results group and key nothing again, and what is read
    // follows them. The same list again changes nothing.
    void groupedOncePerList_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        // The new lists end in 00 and have 25 countries, so the result line takes the forms
        // "серверов" and "стран" in both data rows.
        QTest::newRow("short list") << 300 << 400;
        QTest::newRow("long list, read on a worker") << 1200 << 1500;
    }

    // Two readers, a card and a list view, share one model. The test compares process-wide
    // counters before and after a refresh, so any work done once per reader, or again while
    // painting, shows up as a difference.
    void groupedOncePerList()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        auto model = m_f->make();
        model->setProfiles(manyServers(before, 20));
        // The ids stay valid after the refresh: the 25 countries of the new list begin with the
        // same 20 as the old one.
        const QString first = model->groups().at(0).id, second = model->groups().at(1).id;
        // Takes pairs of list position and milliseconds. Names are looked up in the list the model
        // holds at that moment, so after a refresh the same position can mean another server. Each
        // call replaces the whole set of results.
        const auto ping = [&](const QList<std::pair<int, qint64>>& servers) {
            ProbeMap probe;
            for (const auto& [at, ms] : servers) {
                const QString name = model->profiles().at(at).name;
                probe.insert(name, probeResult(ms, std::nullopt, name));
            }
            model->setProbe(probe);
        };
        // With 20 countries in turn, servers 0 and 20 are both in the first one, so its best is 60
        // out of 80 and 60, while server 1 gives the second country 30.
        ping({{0, 80}, {20, 60}, {1, 30}});
        model->setSelected(first);
        ServerCard card(*model);
        card.resize(360, card.heightForWidth(360));
        card.show();
        auto view = makeView(*model);
        view->resize(440, 800);
        view->show();
        QCOMPARE(card.badge()->first.rtt, 60);

        const QList<Profile> fresh = manyServers(after, 25);
        m_f->fake().on(Endpoints::profiles, FakeService::Reply::json(profilesJson(fresh)));
        // The counters are running totals that already include the preparation above, so their
        // values are kept here and later checks look at the difference.
        const quint64 passes = serverGroupsPasses(), keys = serverNameKeys();
        const quint64 sorts = serverSortPasses(), decodes = AppModel::serverListsDecoded();
        auto task = view->refresh();
        QTRY_COMPARE(m_f->sleeper.pending.size(), 1);
        m_f->sleeper.wakeAll();
        QTRY_VERIFY(view->shown());
        // Painting both widgets makes them read the groups, so work put off until then is counted
        // too.
        card.grab();
        view->grab();
        QCOMPARE(serverGroupsPasses(), passes + 1);
        // One key for each server of the new list, for example 400 more in the first data row, and
        // none for the old one.
        QCOMPARE(serverNameKeys(), keys + quint64(after));
        // Sorted by the results held where the reply was read; the screens sort nothing again.
        QCOMPARE(serverSortPasses(), sorts + 1);
        QCOMPARE(AppModel::serverListsDecoded(), decodes + 1);
        QCOMPARE(model->profiles(), fresh);
        QCOMPARE(view->countryRows().size(), 25);
        QCOMPARE(view->toast(), QStringLiteral("Обновлено: 25 стран, %1 серверов").arg(after));

        // The new list's servers: 0 and 25 are in the first country, 1 in the second.
        ping({{25, 20}, {0, 70}, {1, 10}});
        // The first country is still selected and its best is now 20 out of 20 and 70. The second
        // has 10, so it moves to the top of the list.
        QCOMPARE(card.badge()->first.rtt, 20);
        QCOMPARE(view->countryRows().first(), view->countryRow(second));
        QTest::mouseClick(view->countryRow(second), Qt::LeftButton);
        QCOMPARE(model->selected(), second);
        QVERIFY(view->countryRow(second)->data().selected);
        QVERIFY(!view->countryRow(first)->data().selected);
        // The card follows the pick to the second country's best result without a new set of
        // results.
        QCOMPARE(card.badge()->first.rtt, 10);
        card.grab();
        view->grab();
        QCOMPARE(serverGroupsPasses(), passes + 1);
        QCOMPARE(serverNameKeys(), keys + quint64(after));

        // New results sort the groups once more, however many read them.
        QCOMPARE(serverSortPasses(), sorts + 2);

        // The same reply again is told apart before it is decoded.
        QSignalSpy changed(model.get(), &AppModel::profilesChanged);
        // The fake service still answers with the same list, so the model gets an identical reply.
        // No change signal may follow, otherwise the screens would rebuild for nothing.
        awaitTask(model->loadProfiles(false));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(serverGroupsPasses(), passes + 1);
        QCOMPARE(AppModel::serverListsDecoded(), decodes + 1);
        QCOMPARE(serverSortPasses(), sorts + 2);
        // Painted once more to show that the view, too, has nothing left to sort after the
        // repeated reply.
        view->grab();
        QCOMPARE(serverSortPasses(), sorts + 2);
    }

    // A failed refresh must leave the screen as it was apart from the result line: same rows, no
    // entrance, and the error kept in the model's message.
    void refreshFailureKeepsTheList()
    {
        auto model = m_f->make();
        model->setProfiles(shortList());
        m_f->fake().on(Endpoints::profiles, FakeService::Reply::json(R"({"error":"upstream"})", 502));
        auto view = makeView(*model);
        view->resize(440, 800);
        view->show();
        QSignalSpy shown(view.get(), &ServersView::shownChanged);
        // Holds the row widgets themselves, so the comparison below fails even if equal rows were
        // built anew.
        const QList<ServerRow*> before = view->countryRows();

        // Can be awaited to its end, unlike a successful refresh in the tests above: nothing wakes
        // the sleeper here, and the 2.5 s of the result line do not hold the task up.
        awaitTask(view->refresh());

        QCOMPARE(view->toast(), ServersView::failedText());
        // The line above would accept any wording as long as both sides agree; this one fixes the
        // words.
        QCOMPARE(*view->toast(), QStringLiteral("Не обновилось — показан прежний список"));
        QVERIFY(view->parts().toast->failed());
        QVERIFY(model->message().has_value()); // the load's own error stays on the message line
        QCOMPARE(view->countryRows(), before);
        QCOMPARE(shown.count(), 0); // no replay of the entrance
        QVERIFY(view->shown());
        QCOMPARE(m_f->sleeper.asked.last(), std::chrono::milliseconds(2500));
        QCOMPARE(Announcer::shared().announced(), QStringList{ServersView::failedText()});
    }

    void refreshCommands()
    {
        auto model = m_f->make();
        model->setProfiles(shortList());
        m_f->fake().on(Endpoints::profiles, FakeService::Reply::json(profilesJson(shortList())));
        auto view = makeView(*model);
        view->resize(440, 800);
        view->show();
        view->activateWindow();
        // Key shortcuts reach a window only while it is active, so the key presses have to wait
        // for that.
        QVERIFY(QTest::qWaitForWindowActive(view.get()));

        QTest::mouseClick(view->parts().refreshButton, Qt::LeftButton);
        // The count is the total since the start of the test, so the three ways to refresh bring
        // it to 1, 2 and 3.
        QTRY_COMPARE(m_f->count(Endpoints::profiles), 1);
        QCOMPARE(view->parts().refreshButton->accessibleName(), QStringLiteral("Обновить список серверов"));
        QTRY_VERIFY(!view->refreshing());

        // F5 and Ctrl+R run the same refresh.
        QTest::keyClick(view.get(), Qt::Key_F5);
        QTRY_COMPARE(m_f->count(Endpoints::profiles), 2);
        QTest::keyClick(view.get(), Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE(m_f->count(Endpoints::profiles), 3);
        QTRY_VERIFY(!view->refreshing());
    }

    void scrollingRepaintsWithoutRebuilding()
    {
        auto model = m_f->make();
        // Five servers in each of 60 countries. At this length every group has its row from the
        // start, unlike the long list in the next test.
        model->setProfiles(manyServers(300, 60));
        auto view = makeView(*model);
        view->resize(440, 800);
        view->show();
        const QList<ServerRow*> rows = view->countryRows();
        QCOMPARE(rows.size(), 60);
        const int children = view->findChildren<QWidget*>().size();
        QScrollBar* bar = view->parts().scroll->verticalScrollBar();
        // Without something to scroll, the comparison below would pass and prove nothing.
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        // The row widgets have to be the same ones, and the count of all widgets below the view
        // must not grow, which also covers parts inside the rows.
        QCOMPARE(view->countryRows(), rows);
        QCOMPARE(view->findChildren<QWidget*>().size(), children);
    }

    // Servers without a country stand alone, each a group: a long list builds only the
    // rows near the screen, each at its group's place with its group's texts, and scrolling
    // builds the rows that come into view instead of holding every one.
    void longListBuildsWhatIsInView()
    {
        auto model = m_f->make();
        QList<Profile> list;
        // The number is padded to four digits, so 7 becomes "Узел 0007". All titles then have the
        // same length, and their order as text is their order as numbers.
        for (int i = 0; i < 5000; ++i)
            list.append(server(QStringLiteral("Узел %1").arg(i, 4, 10, QChar(u'0'))));
        model->setProfiles(list);
        auto view = makeView(*model);
        view->resize(440, 800);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QWidget* viewport = view->parts().scroll->viewport();
        QScrollBar* bar = view->parts().scroll->verticalScrollBar();
        // childAt() gives the innermost widget at the point, which can be a part inside a row, so
        // the search climbs to the row around it. The result is null if no row lies there.
        const auto rowUnder = [&](int y) {
            QWidget* at = viewport->childAt(viewport->width() / 2, y);
            while (at && !qobject_cast<ServerRow*>(at))
                at = at->parentWidget();
            return qobject_cast<ServerRow*>(at);
        };
        const auto rowsBuilt = [&] {
            // Rows given up with deleteLater() remain children until that event is handled, and
            // would be counted as if still in use.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return view->findChildren<ServerRow*>().size() - 1; // the automatic row
        };
        const qsizetype first = rowsBuilt();
        QVERIFY2(first > 0 && first < 100, QByteArray::number(first));
        // The view's own count has to agree with the widgets actually found, the automatic row
        // left out on both sides.
        QCOMPARE(view->builtRows(), first);

        // Top to bottom of the screen, the rows of the first groups in order, none missing.
        QStringList seen;
        // Probes the middle of the screen every 4 pixels and notes a title only when it changes,
        // so a tall row is not listed many times and a skipped group shows as a gap in the numbers
        // below.
        for (int y = 0; y < viewport->height(); y += 4)
            if (ServerRow* row = rowUnder(y);
                row && row != view->parts().automatic && (seen.isEmpty() || seen.last() != row->data().title))
                seen.append(row->data().title);
        QVERIFY(seen.size() >= 5);
        for (int i = 0; i < seen.size(); ++i)
            QCOMPARE(seen.at(i), QStringLiteral("Узел %1").arg(i, 4, 10, QChar(u'0')));
        QCOMPARE(rowUnder(viewport->height() / 2)->data().subtitle, QStringLiteral("1 сервер"));

        // The end of the list: its last group, and still only the rows near the screen.
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        // Looks a little above the lower edge, so that space under the last row does not make the
        // search miss it.
        ServerRow* last = rowUnder(viewport->height() - 80);
        QVERIFY(last);
        QCOMPARE(last->data().title, QStringLiteral("Узел 4999"));
        // Scrolling may keep some rows from before, but no more than about two screens of them:
        // with 15 rows at first the count has to stay under 40.
        QVERIFY2(rowsBuilt() < 2 * first + 10, QByteArray::number(rowsBuilt()));

        // Picked where it is; a new order puts the new group at that place.
        QTest::mouseClick(last, Qt::LeftButton);
        QCOMPARE(model->selected(), QStringLiteral("Узел 4999"));
        QVERIFY(last->data().selected);
        // The order is turned around while the view stays scrolled to the end, so the last place
        // now belongs to "Узел 0000".
        std::reverse(list.begin(), list.end());
        model->setProfiles(list);
        QApplication::processEvents();
        ServerRow* now = rowUnder(viewport->height() - 80);
        QVERIFY(now);
        QCOMPARE(now->data().title, QStringLiteral("Узел 0000"));
        // The selection belongs to the group id and not to the place or the widget, so the row
        // shown where the picked one was must not look selected.
        QVERIFY(!now->data().selected);
        QVERIFY2(rowsBuilt() < 2 * first + 10, QByteArray::number(rowsBuilt()));
        bar->setValue(0);
        QApplication::processEvents();
        // The six characters are "Узел " and the first digit. After the reversal the top of the
        // list holds 4999, 4998 and so on, so a row in the middle of the first screen still begins
        // with 4.
        QCOMPARE(rowUnder(viewport->height() / 2)->data().title.left(6), QStringLiteral("Узел 4"));
        QVERIFY(view->countryRow(QStringLiteral("Узел 4999"))->data().selected);
    }

    // Saves pictures for looking at, in both palettes and with three kinds of list. The checks in
    // between concern sizes only; colours and texts are left to the eye.
    void pictures()
    {
        // The clock is shared, so this covers every screen built below, and one processEvents() is
        // enough for the entrance to be over before the picture is taken.
        QuibFrameClock::shared().setInstant(true);
        // Names that strain a row: a long one with a flag, a long own one without, one that begins
        // with a globe instead of a country's flag, and two countries with long names or short
        // ones to compare.
        QList<Profile> longNames{
            server(QStringLiteral("🇩🇪 Франкфурт-на-Майне, дата-центр на берегу реки, стойка 42")),
            server(QStringLiteral("Очень длинное имя собственного сервера без флага и без страны вообще"),
                   true),
            server(QStringLiteral("🌐 Где-то в облаке")), server(QStringLiteral("🇧🇦 Сараево")),
            server(QStringLiteral("🇨🇫 Банги"))};
        struct Case
        {
            QString name;
            QList<Profile> list;
            bool up;
        };
        const QList<Case> cases{{QStringLiteral("short"), shortList(), false},
                                {QStringLiteral("300"), manyServers(300, 40), true},
                                {QStringLiteral("long-names"), longNames, false}};
        for (const QuibPalette* pal : {&QuibPalette::night(), &QuibPalette::day()}) {
            // The palette has to be in place before the screen is built and painted.
            QuibTheme::shared().setPalette(*pal);
            for (const Case& c : cases) {
                auto model = m_f->make();
                model->setProfiles(c.list);
                ProbeMap probe;
                int i = 0;
                for (const Profile& p : c.list) {
                    // Spreads the results over 20 to 279 ms without chance, so the pictures come
                    // out the same each time: server 0 gets 20, server 7 gets 279 and server 8
                    // gets 56.
                    ProbeResult r = probeResult(20 + (i * 37) % 260, std::nullopt, p.name);
                    // Servers 3, 10, 17 and so on failed. In the short list that is the own
                    // server, so even the smallest picture has a failed row.
                    if (i % 7 == 3)
                        r.error = QStringLiteral("timeout");
                    probe.insert(p.name, r);
                    ++i;
                }
                model->setProbe(probe);
                // Selects the second group of the list, the Netherlands in the short one. value()
                // gives an empty group instead of failing if there is no second.
                model->setSelected(serverGroups(c.list).value(1).id);
                if (c.up)
                    connected(*model, QJsonObject{{"pick", model->selected().value_or(QString())},
                                                  {"aiExit", "🇫🇮 Хельсинки"}});
                QScopedPointer<QuibScreen> screen(quibScreen(new ServersView(*model, {}), *model));
                auto* view = static_cast<ServersView*>(screen->content());
                view->setSleeper(m_f->sleeper.sleeper());
                screen->resize(440, 900);
                screen->show();
                QApplication::processEvents();
                QVERIFY(view->shown());
                // A row must have a width and at least the height its contents need, also with the
                // longest names.
                for (ServerRow* row : view->countryRows())
                    QVERIFY(row->width() > 0 && row->height() >= row->minimumSizeHint().height());
                saveScreenPng(*screen, QStringLiteral("servers-%1-%2").arg(pal->id, c.name));
                if (c.name == u"short") {
                    // The result line over the list.
                    m_f->fake().on(Endpoints::profiles, FakeService::Reply::json("{}", 500));
                    // The refresh fails on purpose: the list stays, and the result line appears
                    // over it for the second picture.
                    awaitTask(view->refresh());
                    QApplication::processEvents();
                    saveScreenPng(*screen, QStringLiteral("servers-%1-refresh-failed").arg(pal->id));
                    QVERIFY(view->parts().toastLayer->geometry().top() > 0);
                    // The layer has to be at least as wide as the line wants to be, otherwise its
                    // text would not fit.
                    QVERIFY(view->parts().toastLayer->width() >= view->parts().toast->sizeHint().width());
                }
            }
        }
    }
};

// The moc output is included after this because the class with Q_OBJECT is defined in this source
// file and not in a header.
QUIB_TEST_MAIN(TestServerList)
#include "tst_serverlist.moc"
