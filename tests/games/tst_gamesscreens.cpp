// Game mode, the apps past the tunnel and the home screen's game chip against the fake
// service: held replies, the hand-woken poll, what each shows, and renders of each.

#include "common/fixtures.h"
#include "common/shownscreen.h"
#include "common/testmain.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/systemcolors.h"
#include "design/kit/quiblist.h"
#include "design/kit/settingsswitch.h"
#include "design/kit/settingstexts.h"
#include "design/kit/settingstoggle.h"
#include "design/motion/quibframeclock.h"
#include "fakeservice/demogames.h"
#include "fakeservice/demoservice.h"
#include "games/appsmodel.h"
#include "games/appsview.h"
#include "games/gamemode.h"
#include "games/gamesprobe.h"
#include "games/gamesview.h"
#include "games/iconcache.h"
#include "games/remoteicon.h"
#include "home/gamemodechip.h"
#include "home/gamemodeswitch.h"
#include "http/endpoints.h"
#include "model/testmodel.h"
#include "platform/preferences.h"
#include "screen/quibscreen.h"
#include "screen/screenparts.h"

#include <QAccessible>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
using Reply = FakeService::Reply;
using namespace gamesprobe;

// A piece of an object without braces, completed by games(). "north" is in the catalog but not
// installed, "ghost" is installed but not in the catalog, and an icon is offered for "arena"
// alone.
const QByteArray catalog = R"("catalog":[
  {"id":"arena","name":"Arena Tactics","countries":["us","de","jp","nl"]},
  {"id":"tanks","name":"Танковый рейд","direct":true},
  {"id":"duel","name":"Duel Masters","p2p":true},
  {"id":"north","name":"Northwind","countries":["gb"]}],
  "installed":["arena","tanks","duel","ghost"],"icons":["arena"],"available":["de","jp","nl"])";

// Adds the test's own keys after the common ones. A key given again therefore stands later in the
// object, and the rescan test relies on that later value being the one read.
QByteArray games(const QByteArray& rest)
{
    return "{" + catalog + (rest.isEmpty() ? QByteArray() : "," + rest) + "}";
}

// The apps get just an id and a name, so they all fall into the default group with every flag off.
QByteArray appsJson(int count, const QByteArray& extra = {})
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject{{"id", QStringLiteral("app%1").arg(i)},
                                {"name", QStringLiteral("Приложение %1").arg(i)}});
    QJsonObject o{{"apps", list}, {"active", true}};
    QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Compact);
    if (!extra.isEmpty())
        json = extra;
    return json;
}

// One app or more for each of eight groups. Two are direct, "broker" and "web"; five offer an
// icon: "broker", "chat", "tool", "music" and "wide". The tests count on these numbers.
const QByteArray mixedApps = R"({"active":false,"apps":[
  {"id":"broker","name":"Терминал брокера","kind":"trading","direct":true,"icon":true,"note":"готовый путь"},
  {"id":"chat","name":"Chatter","kind":"messenger","running":true,"note":"звонки","icon":true},
  {"id":"web","name":"Orbit Browser","kind":"browser","direct":true,"running":true},
  {"id":"tool","name":"Tool","kind":"dev","icon":true},
  {"id":"notes","name":"Заметки"},
  {"id":"share","name":"Share","kind":"running","running":true},
  {"id":"music","name":"Music","kind":"media","icon":true},
  {"id":"launch","name":"Launcher","kind":"game"},
  {"id":"wide","name":"Wide","kind":"media","icon":true}]})";

// An app's row on screen: its switch's position, clicked as a user would.
std::optional<bool> switchOn(const AppsView* view, const QString& id)
{
    // An empty result means that no list shows the app, which is different from a switch that is
    // off.
    const AppsView::Place at = placeOf(*view, id);
    if (!at.list)
        return std::nullopt;
    // The position is read from the list's model, the same data the row is drawn from.
    return at.list->model()->index(at.row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

void clickSwitch(AppsView* view, const QString& id)
{
    // The switch is an area within a row and no widget of its own, so the click goes to the list
    // at the centre of that area. A failed QVERIFY here leaves this helper but not the test that
    // called it.
    const AppsView::Place at = placeOf(*view, id);
    QVERIFY(at.list);
    QTest::mouseClick(at.list, Qt::LeftButton, {}, view->switchRect(at).center());
}

QStringList directOf(const FakeService::Request& r)
{
    // Sorted, because the tests check which apps are sent and not in what order.
    QStringList out;
    for (const QJsonValue& v : bodyOf(r).value("direct").toArray())
        out.append(v.toString());
    out.sort();
    return out;
}

} // namespace

// Every test gets a fresh fixture, model, icon cache and look from init(), so held replies, counts
// and remembered icons do not carry over. Requests go to the fake service, and polls wait until
// the test wakes them, which makes the order of events a matter of the test alone.
class TestGamesScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> m_f;
    // Made by the fixture and used with it, so it has to go first.
    std::unique_ptr<OpenModel> m_model;
    // Works on the fixture's core by reference, hence it may not outlive it.
    std::unique_ptr<IconCache> m_icons;
    std::unique_ptr<QuietLooks> m_looks;

    // Valid between init() and cleanup(), as is core(), since both reach through the fixture.
    FakeService& fake() { return m_f->fake(); }
    Core& core() { return *m_f->service.core; }

    // Puts the fixture's sleeper into the view before it is shown. From then on the pause between
    // polls lasts until a test calls wakeAll().
    GamesView* gamesView()
    {
        auto* view = new GamesView(core(), *m_icons);
        view->setSleeper(m_f->sleeper.sleeper());
        return view;
    }

private Q_SLOTS:
    void init()
    {
        // Set up before any widget exists and taken down after the last one is gone.
        m_looks = std::make_unique<QuietLooks>();
        m_f = std::make_unique<ModelFixture>();
        m_model = m_f->make<OpenModel>();
        m_icons = std::make_unique<IconCache>(core());
        // Answers for any id with an image drawn from the path.
        fake().on(Endpoints::gameIcon, [](const FakeService::Request& r) {
            return Reply::json(DemoGames::iconPng(r.path, 64, 64));
        });
        // Two ids are special: "tool" has no image behind its icon flag, and "wide" gets one of 64
        // by 40 to show how a non-square image is drawn.
        fake().on(Endpoints::appIcon, [](const FakeService::Request& r) {
            if (r.path.endsWith(QStringLiteral("=tool")))
                return Reply::json({}, 404);
            const bool wide = r.path.endsWith(QStringLiteral("=wide"));
            return Reply::json(DemoGames::iconPng(r.path, 64, wide ? 40 : 64));
        });
        // The split switch is off, so the hint about games in Russia can appear, and the one
        // domain lets a test see whether it survives a write.
        fake().on(Endpoints::split, Reply::json(R"({"enabled":false,"domains":["a.example"]})"));
    }
    void cleanup()
    {
        // The model and the icon cache depend on the fixture's core, so they are released before
        // the fixture.
        m_model.reset();
        m_icons.reset();
        m_f.reset();
        m_looks.reset();
    }

    // ---- game mode ------------------------------------------------------

    // No service at first: the header searches, the rescan waits, the error line shows and
    // no spinner; the service coming back on the next poll clears the line.
    void gamesServiceDownThenUp()
    {
        fake().on(Endpoints::games, Reply::json(R"({"error":"Служба недоступна, повторите позже."})", 503));
        auto* view = gamesView();
        ShownScreen shown(view, *m_model, QSize(440, 900));
        QTRY_VERIFY(view->mode().error().has_value());
        // One pending sleep means that the first round is over and the poll is waiting; waking it
        // earlier would wake nothing.
        QTRY_COMPARE(m_f->sleeper.pending.size(), 1);
        QCOMPARE(m_f->sleeper.asked.last(), GameMode::pollPeriod);
        QCOMPARE(countShown(*view), GameMode::searchingText);
        // While nothing is known yet the header counts as searching, so a rescan cannot be started
        // on top.
        QVERIFY(!view->parts().refresh->isEnabled());
        QVERIFY(!errorShown(*view).isEmpty());
        QVERIFY(!spinnerShown(*view));
        QVERIFY(!contentShown(*view));
        shown.save(QStringLiteral("games-down"));

        // The new answer has to be in place before the poll is woken, or the next round would
        // still read the failure.
        fake().on(Endpoints::games, Reply::json(games(R"("enabled":true,"running":["tanks"])")));
        m_f->sleeper.wakeAll();
        QTRY_VERIFY(view->mode().info().has_value());
        QCOMPARE(errorShown(*view), QString());
        // Four installed ids, one of them unknown to the catalog: counted, not listed.
        QCOMPARE(countShown(*view), QStringLiteral("Найдено игр: 4"));
        QVERIFY(view->parts().refresh->isEnabled());
        // Each entry is title, subtitle and icon path, with a dash where no icon is offered.
        // "north" is absent because it is not installed.
        QCOMPARE(
            rowsShown(*view),
            (QStringList{"Arena Tactics|Сервер: de, jp|/api/games/icon?id=arena",
                         QStringLiteral("Танковый рейд|Запущена · Серверы в России — лучше без туннеля|-"),
                         "Duel Masters|Матч между игроками — ближайший сервер|-"}));
        // A game with servers in Russia running alone: row 2 of the status, and the hint.
        QCOMPARE(statusShown(*view),
                 QStringLiteral("Игра не запущена. Когда запустите — сервер подберётся сам."));
        // The game is direct and the split switch is off, so the hint is due although the status
        // line says that no game is running.
        QCOMPARE(hintShown(*view), QStringLiteral("Танковый рейд") + GameMode::hintTail);
        QCOMPARE(view->parts().mode->texts()->subtitle()->text(), GamesView::onText);
        QVERIFY(view->parts().mode->control()->isOn());
        // The game's icon arrives; the placeholders ask for nothing.
        QTRY_COMPARE(fake().count(Endpoints::gameIcon), 1);
        // The single request is for the one game listed under "icons".
        QCOMPARE(fake().requests(Endpoints::gameIcon).first().path,
                 QStringLiteral("/api/games/icon?id=arena"));
        checkLaidOut(view->parts().frame->column()->parentWidget());
        shown.save(QStringLiteral("games"));
    }

    // The hint's button posts the state it was drawn from with both flags on; the reply
    // hides it.
    void gamesHintPostsSplit()
    {
        // "arena" runs, but the hint is owed to "tanks", which is direct and merely installed.
        fake().on(
            Endpoints::games,
            Reply::json(games(
                R"("enabled":true,"running":["arena"],"node":"n","near":true,"nodeCountry":"Германия")")));
        // The reply carries both flags, and it is this reply that takes the hint away.
        fake().on(Endpoints::splitWrite,
                  Reply::json(R"({"enabled":true,"russiaDirect":true,"domains":["a.example"]})"));
        auto* view = gamesView();
        ShownScreen shown(view, *m_model, QSize(440, 900));
        QTRY_VERIFY(!hintShown(*view).isEmpty());
        QCOMPARE(statusShown(*view),
                 QStringLiteral("Arena Tactics · сервер рядом с серверами игры: Германия"));
        QCOMPARE(statusColor(*view), SystemColors::teal());
        QTest::mouseClick(view->parts().hintButton, Qt::LeftButton);
        QTRY_COMPARE(fake().count(Endpoints::splitWrite), 1);
        const QJsonObject body = bodyOf(fake().requests(Endpoints::splitWrite).first());
        // The domain comes from the split state read before. A body without it would wipe the
        // user's list when the button is pressed.
        QCOMPARE(body, (QJsonObject{
                           {"enabled", true}, {"russiaDirect", true}, {"domains", QJsonArray{"a.example"}}}));
        QTRY_COMPARE(hintShown(*view), QString());
        checkLaidOut(view->parts().frame->column()->parentWidget());

        // A refused hint request shows its error.
        fake().on(Endpoints::split, Reply::json(R"({"enabled":false})"));
        // Replaces the standing answer for writes, so the next press fails.
        fake().on(Endpoints::splitWrite,
                  Reply::json(R"({"error":"Служба недоступна, повторите позже."})", 500));
        // The next round of the poll reads the split state again. It is off now, so the hint and
        // its button return and can be pressed.
        m_f->sleeper.wakeAll();
        QTRY_VERIFY(!hintShown(*view).isEmpty());
        QTest::mouseClick(view->parts().hintButton, Qt::LeftButton);
        QTRY_VERIFY(!errorShown(*view).isEmpty());
    }

    // The game-mode switch moves only with the reply; a failure leaves it and shows why.
    void gamesSwitch()
    {
        // Adds no keys of its own, so the report has a catalog but no "enabled".
        fake().on(Endpoints::games, Reply::json(games(QByteArray())));
        auto* view = gamesView();
        ShownScreen shown(view, *m_model, QSize(440, 900));
        QTRY_VERIFY(contentShown(*view));
        // Without "enabled": off, no status line.
        QCOMPARE(view->parts().mode->texts()->subtitle()->text(), GamesView::offText);
        QCOMPARE(statusShown(*view), QString());

        // Holding the reply opens a gap between the click and the answer, in which the switch can
        // be looked at.
        fake().queue(Endpoints::gamesSwitch, Reply::held(Reply::json(games(R"("enabled":true)"))));
        QTest::mouseClick(view->parts().mode->control(), Qt::LeftButton);
        QTRY_COMPARE(fake().heldCount(), 1);
        // The wanted position is sent as a value and not as a request to toggle.
        QCOMPARE(bodyOf(fake().heldRequest(0)), (QJsonObject{{"enabled", true}}));
        // Still off with the request on its way: what is shown is the state the service last
        // confirmed.
        QVERIFY(!view->parts().mode->control()->isOn());
        fake().release();
        QTRY_VERIFY(view->parts().mode->control()->isOn());
        QCOMPARE(view->parts().mode->texts()->subtitle()->text(), GamesView::onText);

        // The queued reply has been used up, so this standing answer serves the next click.
        fake().on(Endpoints::gamesSwitch,
                  Reply::json(R"({"error":"Служба недоступна, повторите позже."})", 500));
        QTest::mouseClick(view->parts().mode->control(), Qt::LeftButton);
        QTRY_VERIFY(!errorShown(*view).isEmpty());
        // The click asked for off and was refused, so the switch stays at the last confirmed
        // position.
        QVERIFY(view->parts().mode->control()->isOn());

        // The overlay switch writes the preference at once.
        QVERIFY(view->parts().overlay->control()->isOn());
        QTest::mouseClick(view->parts().overlay->control(), Qt::LeftButton);
        // Looks at the stored preference itself, with no waiting, because this switch does not
        // depend on any reply.
        QCOMPARE(Prefs::gameOverlay.stored(), std::optional<bool>(false));
        QVERIFY(!view->parts().overlay->control()->isOn());
    }

    // The rescan asks with refresh=1 and searches meanwhile; a null report brings the
    // spinner back; the poll stops with the screen.
    void gamesRescanNullAndStop()
    {
        fake().on(Endpoints::games, Reply::json(games(R"("enabled":true)")));
        auto* view = gamesView();
        ShownScreen shown(view, *m_model, QSize(440, 900));
        QTRY_VERIFY(contentShown(*view));
        // Waits for the poll to go to sleep, so the next request can only come from the rescan.
        QTRY_COMPARE(m_f->sleeper.pending.size(), 1);
        // Matches the request with refresh=1 alone. The empty "installed" follows the catalog's
        // own and replaces it, which makes the count 0 although the catalog is full.
        fake().queue(Endpoints::games, QStringLiteral("refresh=1"),
                     Reply::held(Reply::json(games(R"("installed":[])"))));
        QTest::mouseClick(view->parts().refresh, Qt::LeftButton);
        QTRY_COMPARE(fake().heldCount(), 1);
        QCOMPARE(countShown(*view), GameMode::searchingText);
        // Disabled while the rescan is out, so a second press cannot start another.
        QVERIFY(!view->parts().refresh->isEnabled());
        fake().release();
        QTRY_VERIFY(!view->mode().rescanning());
        // An empty list is a finding and shows as a count of 0 with its own text, unlike the
        // searching state.
        QCOMPARE(countShown(*view), QStringLiteral("Найдено игр: 0"));
        QCOMPARE(noneShown(*view), GamesView::noneText);
        QCOMPARE(rowsShown(*view), QStringList());
        checkLaidOut(view->parts().frame->column()->parentWidget());

        // A null body is a successful reply without a report: the earlier one is dropped rather
        // than kept on screen.
        fake().on(Endpoints::games, Reply::json("null"));
        m_f->sleeper.wakeAll();
        QTRY_VERIFY(!view->mode().info().has_value());
        QVERIFY(spinnerShown(*view));
        QVERIFY(!contentShown(*view));

        // The poll has to be asleep again before the screen is hidden; otherwise a request on its
        // way could blur the count below.
        QTRY_COMPARE(m_f->sleeper.pending.size(), 1);
        shown.frame->hide();
        // Hiding stops the poll at once, without waiting for the sleep to end.
        QVERIFY(!view->polling());
        const int asked = fake().count(Endpoints::games);
        // Ending the sleep of a stopped poll must neither send a request nor start a new sleep.
        m_f->sleeper.wakeAll();
        // Lets any request on its way arrive first, so the equal count below is not just a matter
        // of looking too early.
        QVERIFY(m_f->service.drained());
        QCOMPARE(fake().count(Endpoints::games), asked);
        QVERIFY(m_f->sleeper.pending.isEmpty());
    }

    // ---- apps -----------------------------------------------------------

    void appsSearchFieldFromNine_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("field");
        // The two rows stand on either side of the limit: 8 apps go without the field, 9 bring it.
        QTest::newRow("8") << 8 << false;
        QTest::newRow("9") << 9 << true;
    }
    void appsSearchFieldFromNine()
    {
        QFETCH(int, count);
        QFETCH(bool, field);
        // Answers both the plain request and the one with refresh=1, because no query is given.
        fake().on(Endpoints::apps, Reply::json(appsJson(count)));
        auto* view = new AppsView(core(), *m_icons);
        ShownScreen shown(view, *m_model, QSize(440, 900));
        QTRY_VERIFY(view->model().loaded());
        QCOMPARE(searchShown(*view), field);
    }

    // Groups in title order with the trading group last, row texts, icons, search.
    void appsGroupsAndSearch()
    {
        fake().on(Endpoints::apps, Reply::json(mixedApps));
        // The screen asks twice, plainly and with refresh=1. A null for the second brings no list,
        // so the one from the first reply stays.
        fake().on(Endpoints::apps, QStringLiteral("refresh=1"), Reply::json("null"));
        auto* view = new AppsView(core(), *m_icons);
        ShownScreen shown(view, *m_model, QSize(440, 1400));
        QTRY_VERIFY(view->model().loaded());
        QVERIFY(!spinnerShown(*view));
        // "broker" and "web" are direct, and "active" is false, which adds the part about
        // connecting.
        QCOMPARE(headlineShown(*view), QStringLiteral("Напрямую: 2 · вступит в силу при подключении"));
        const QStringList sections = sectionsShown(*view);
        // Each entry is title, symbol, whether a note is shown, and the rows as name, detail and
        // switch. An empty detail leaves two colons side by side, as in "Launcher::off".
        QCOMPARE(sections,
                 (QStringList{
                     "Браузеры|globe|-|Orbit Browser:запущено:on",
                     "Запущены|square.grid.2x2.fill|-|Share:запущено:off",
                     "Игры|gamecontroller.fill|-|Launcher::off",
                     "Медиа|play.rectangle.fill|-|Music::off,Wide::off",
                     "Мессенджеры|message.fill|-|Chatter:звонки · запущено:off",
                     "Прочее|square.grid.2x2.fill|-|Заметки::off",
                     "Разработка|chevron.left.forwardslash.chevron.right|-|Tool::off",
                     QStringLiteral("Торговля — готовые пути QUIB|chart.line.uptrend.xyaxis|note|Терминал "
                                    "брокера:готовый путь:on")}));
        // Icons: none asked for an app without one; the placeholder for trading apps.
        const auto appOf = [&](const QString& id) {
            // Finds the row on screen first and then reads the app from the model of that list, so
            // it works just for apps that are shown.
            const AppsView::Place at = placeOf(*view, id);
            return static_cast<const AppsGroupModel*>(at.list->model())->row(at.row).app;
        };
        // "web" has no icon flag, so there is no path to ask for and the placeholder is final.
        QVERIFY(!AppsModel::iconOf(appOf("web")).has_value());
        QCOMPARE(AppsView::iconFallback(appOf("web")), QStringLiteral("app.fill"));
        // The placeholder follows the kind: trading apps have their own symbol, others the general
        // one.
        QCOMPARE(AppsView::iconFallback(appOf("broker")), QStringLiteral("chart.line.uptrend.xyaxis"));
        // Five apps carry the icon flag. "tool" is among them, since its 404 is known only after
        // asking.
        QTRY_COMPARE(fake().count(Endpoints::appIcon), 5);
        QTRY_VERIFY(iconShown(*view, *m_icons, "wide").has_value());
        // Once the 404 has arrived the path counts as missing, so the row's empty icon is a result
        // and not a delay.
        QTRY_VERIFY(m_icons->isMissing(IconCache::appIcon("tool")));
        QVERIFY(!iconShown(*view, *m_icons, "tool").has_value());
        // A non-square icon fills the whole square.
        const AppsView::Place wideAt = placeOf(*view, "wide");
        // Waits until the icon is really painted. Kept in proportion, 64 by 40 would be about 30
        // by 19 in the square, with some 5 empty pixels above and below, so row 1 would stay
        // clear.
        QTRY_VERIFY(wideAt.list->grab(view->iconRect(wideAt)).toImage().pixel(15, 1) != 0);
        const QImage wide = wideAt.list->grab(view->iconRect(wideAt)).toImage();
        QCOMPARE(wide.size(), QSize(30, 30));
        // Near the top and bottom edges the image has to be opaque, which holds only if it covers
        // the full height.
        QVERIFY(qAlpha(wide.pixel(15, 1)) > 200);
        QVERIFY(qAlpha(wide.pixel(15, 28)) > 200);
        QVERIFY(searchShown(*view));
        checkLaidOut(view->parts().frame->column()->parentWidget());
        shown.save(QStringLiteral("apps"));

        // Blanks and case are ignored. "Wide" is in the same group but does not match, so the
        // group stays with one row.
        search(*view)->setText(QStringLiteral("  MUS "));
        QCOMPARE(sectionsShown(*view), QStringList{"Медиа|play.rectangle.fill|-|Music::off"});
        search(*view)->setText(QStringLiteral("zzz"));
        // Groups without a match disappear with their titles, and the text for no results takes
        // their place.
        QCOMPARE(sectionsShown(*view), QStringList());
        QCOMPARE(nothingShown(*view), AppsView::nothingText);
        shown.save(QStringLiteral("apps-nothing"));
        // Rows built again ask the cache, which answers without the service.
        search(*view)->clear();
        QCOMPARE(sectionsShown(*view).size(), 8);
        QVERIFY(iconShown(*view, *m_icons, "wide").has_value());
        QVERIFY(m_f->service.drained());
        // Still five after the rows were rebuilt, so the missing icon of "tool" was not asked for
        // again either.
        QCOMPARE(fake().count(Endpoints::appIcon), 5);
    }

    // A search shows and hides only the groups that come and go: the others are never
    // hidden and shown again (that repaints the whole column), and the blocks stand in the
    // groups' order, one under the other, as the groups come back.
    void appsSearchKeepsStayingGroups()
    {
        fake().on(Endpoints::apps, Reply::json(mixedApps));
        fake().on(Endpoints::apps, QStringLiteral("refresh=1"), Reply::json("null"));
        auto* view = new AppsView(core(), *m_icons);
        ShownScreen shown(view, *m_model, QSize(440, 1400));
        QTRY_VERIFY(view->model().loaded());
        // The kinds in the order the view has placed them, kept to compare with after the search
        // is cleared.
        const QStringList all = view->parts().placed;
        QCOMPARE(all.size(), 8);
        // The groups on screen from the top, "overlap" after a block that reaches into the next.
        const auto boxOrder = [view] {
            // Takes the real positions of the blocks rather than the view's own list, so a list in
            // the right order with widgets in the wrong places is noticed.
            QList<std::pair<QWidget*, QString>> boxes;
            for (const QString& kind : view->parts().placed)
                boxes.append({view->parts().sections.value(kind).box, kind});
            // A stable sort keeps blocks at equal heights in the placed order; the check below
            // then reports them as overlapping.
            std::stable_sort(boxes.begin(), boxes.end(),
                             [](const auto& a, const auto& b) { return a.first->y() < b.first->y(); });
            QStringList order;
            for (qsizetype i = 0; i < boxes.size(); ++i) {
                // The bottom of a QRect is its last row inside, so a block that starts directly
                // below has a top one greater and passes.
                if (i > 0 &&
                    boxes.at(i).first->geometry().top() <= boxes.at(i - 1).first->geometry().bottom())
                    order.append(QStringLiteral("overlap"));
                order.append(boxes.at(i).second);
            }
            return order;
        };
        QHash<QString, int> hidden;
        // Counts the hide events of one block. It returns false so that the event still reaches
        // the widget and the view behaves as usual.
        struct HideSpy : QObject
        {
            QHash<QString, int>* count;
            QString kind;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Hide)
                    ++(*count)[kind];
                return false;
            }
        };
        // Declared after the screen and the counts, so the spies are destroyed first; blocks
        // hidden while the screen is torn down then have no one left to report to.
        std::vector<std::unique_ptr<HideSpy>> spies;
        for (const QString& kind : all) {
            spies.push_back(std::make_unique<HideSpy>());
            spies.back()->count = &hidden;
            spies.back()->kind = kind;
            view->parts().sections.value(kind).box->installEventFilter(spies.back().get());
        }

        // "t": Chatter, Orbit Browser, Tool and the notes' id.
        search(*view)->setText(QStringLiteral("t"));
        // The title order among the groups that stay: "Браузеры", "Мессенджеры", "Прочее",
        // "Разработка".
        const QStringList kept{"browser", "messenger", "other", "dev"};
        QCOMPARE(view->parts().placed, kept);
        // Positions change when the layout runs, which can be after the search returns, so this
        // one waits while the placed list is compared at once.
        QTRY_COMPARE(boxOrder(), kept);
        checkLaidOut(view->parts().frame->column()->parentWidget());
        search(*view)->clear();
        QCOMPARE(view->parts().placed, all);
        QTRY_COMPARE(boxOrder(), all);
        checkLaidOut(view->parts().frame->column()->parentWidget());
        // Zero over both steps: neither narrowing nor widening the search touched these blocks.
        for (const QString& kind : kept)
            QCOMPARE(hidden.value(kind), 0);
        // The groups that left were hidden once by the search; clearing it shows them without
        // another hide.
        for (const QString& kind : all)
            if (!kept.contains(kind))
                QCOMPARE(hidden.value(kind), 1);
    }

    // A flip sends the whole chosen set; two flips before the first reply both arrive;
    // the only chosen app switched off sends an empty list; a failure springs back.
    void appsWrites()
    {
        fake().on(Endpoints::apps, Reply::json(mixedApps));
        fake().on(Endpoints::apps, QStringLiteral("refresh=1"), Reply::json("null"));
        auto* view = new AppsView(core(), *m_icons);
        ShownScreen shown(view, *m_model, QSize(440, 900));
        QTRY_VERIFY(view->model().loaded());

        // Two held replies are queued for two writes. The first knows "broker" and "chat", the
        // second "music" as well, so it can be seen which reply has moved the screen.
        fake().queue(Endpoints::appsWrite, Reply::held(Reply::json(R"({"active":true,"apps":[
            {"id":"broker","name":"B","kind":"trading","direct":true},{"id":"chat","name":"C","direct":true}]})")));
        fake().queue(Endpoints::appsWrite, Reply::held(Reply::json(R"({"active":true,"apps":[
            {"id":"broker","name":"B","kind":"trading","direct":true},{"id":"chat","name":"C","direct":true},
            {"id":"music","name":"M","direct":true}]})")));
        clickSwitch(view, "chat");
        clickSwitch(view, "music");
        QTRY_COMPARE(fake().heldCount(), 2);
        // On screen "broker" and "web" are chosen. The first flip adds "chat", and the second adds
        // "music" to that set and not to the one on screen; otherwise the later write would undo
        // the earlier.
        QCOMPARE(directOf(fake().heldRequest(0)), (QStringList{"broker", "chat", "web"}));
        QCOMPARE(directOf(fake().heldRequest(1)), (QStringList{"broker", "chat", "music", "web"}));
        // Nothing moves before a reply.
        QCOMPARE(switchOn(view, "chat"), false);
        // Releases the oldest held reply. The other one then moves to place 0, which is why the
        // next release uses 0 too.
        fake().release(0);
        QTRY_COMPARE(switchOn(view, "chat"), true);
        fake().release(0);
        QTRY_COMPARE(switchOn(view, "music"), true);
        // The second reply lists three direct apps and is active, so the note about connecting is
        // gone.
        QCOMPARE(headlineShown(*view), QStringLiteral("Напрямую: 3"));

        // Once all writes are answered, flips start from the list on screen again.
        fake().on(Endpoints::appsWrite,
                  Reply::json(R"({"active":true,"apps":[{"id":"only","name":"O","direct":true}]})"));
        clickSwitch(view, "music");
        QTRY_COMPARE(fake().count(Endpoints::appsWrite), 3);
        // "web" is missing because the replies no longer listed it: the set comes from the latest
        // list, less "music", which was switched off.
        QCOMPARE(directOf(fake().requests(Endpoints::appsWrite).last()), (QStringList{"broker", "chat"}));
        // The reply replaces the whole list, so waiting for the row of "only" shows that it has
        // arrived.
        QTRY_VERIFY(switchOn(view, "only").has_value());
        // The answer for the next write lists the same app without "direct", which is what turns
        // its switch off.
        fake().on(Endpoints::appsWrite, Reply::json(R"({"active":true,"apps":[{"id":"only","name":"O"}]})"));
        clickSwitch(view, "only");
        QTRY_COMPARE(fake().count(Endpoints::appsWrite), 4);
        // The key has to be there with an empty list; without it the body would not say that
        // nothing is chosen.
        QCOMPARE(bodyOf(fake().requests(Endpoints::appsWrite).last()),
                 (QJsonObject{{"direct", QJsonArray{}}}));
        QTRY_COMPARE(switchOn(view, "only"), false);

        fake().on(Endpoints::appsWrite,
                  Reply::json(R"({"error":"Служба недоступна, повторите позже."})", 500));
        clickSwitch(view, "only");
        QTRY_VERIFY(!errorShown(*view).isEmpty());
        // The refused flip asked for on, so the switch is off as before and can be tried again.
        QCOMPARE(switchOn(view, "only"), false);
        checkLaidOut(view->parts().frame->column()->parentWidget());
        shown.save(QStringLiteral("apps-failed-write"));
    }

    // No service: only the headline and the first request's error; a refresh that works
    // brings the list and clears the line.
    void appsLoadFailures()
    {
        fake().on(Endpoints::apps, Reply::json(R"({"error":"Служба недоступна, повторите позже."})", 500));
        // The second request fails with another text, so the two errors can be told apart on
        // screen.
        fake().on(Endpoints::apps, QStringLiteral("refresh=1"), Reply::json(R"({"error":"other"})", 500));
        auto* view = new AppsView(core(), *m_icons);
        ShownScreen shown(view, *m_model, QSize(440, 900));
        // Both the plain request and the refresh have gone out, even though the first one fails.
        QTRY_COMPARE(fake().count(Endpoints::apps), 2);
        // The checks below are mostly about things that must not appear, so all replies have to be
        // in before they mean anything.
        QVERIFY(m_f->service.drained());
        QVERIFY(!errorShown(*view).isEmpty());
        QVERIFY(!spinnerShown(*view));
        QCOMPARE(sectionsShown(*view), QStringList());
        QCOMPARE(nothingShown(*view), QString());
        shown.save(QStringLiteral("apps-down"));

        // Just the refresh is repaired; the plain request keeps failing. The list therefore has to
        // come from the refresh, and its success has to clear the error of the other.
        fake().on(Endpoints::apps, QStringLiteral("refresh=1"), Reply::json(R"({"active":true,"apps":[]})"));
        // Showing the screen again starts a new load, so no retry button is needed.
        shown.frame->hide();
        shown.frame->show();
        QTRY_VERIFY(view->model().loaded());
        QTRY_COMPARE(errorShown(*view), QString());
        // An empty list says nothing.
        QCOMPARE(nothingShown(*view), QString());
        // An empty list counts as loaded, so nothing is waited for any more.
        QVERIFY(!spinnerShown(*view));
    }

    // ---- the demo service -----------------------------------------------

    // Both screens and the chip work against the demo service, icons included.
    void demoService()
    {
        // From here on the demo service gives the answers, and the counts below follow from its
        // data.
        DemoService demo(fake());
        auto* games = gamesView();
        {
            ShownScreen shown(games, *m_model, QSize(440, 900));
            QTRY_VERIFY(contentShown(*games));
            QCOMPARE(countShown(*games), QStringLiteral("Найдено игр: 5"));
            QCOMPARE(statusShown(*games),
                     QStringLiteral("Arena Tactics · сервер рядом с серверами игры: Германия"));
            QCOMPARE(rowsShown(*games).size(), 5);
            // Five rows but four requests: one of the games offers no icon and keeps its
            // placeholder.
            QTRY_COMPARE(fake().count(Endpoints::gameIcon), 4);
            QVERIFY(m_f->service.drained());
            checkLaidOut(games->parts().frame->column()->parentWidget());
            shown.save(QStringLiteral("games-demo"));
        }
        auto* apps = new AppsView(core(), *m_icons);
        {
            ShownScreen shown(apps, *m_model, QSize(440, 900));
            QTRY_VERIFY(apps->model().loaded());
            // Waits for the refresh too, so the groups are counted after the list has had its
            // second reply.
            QTRY_COMPARE(fake().count(Endpoints::apps), 2);
            QCOMPARE(sectionsShown(*apps).size(), 8);
            QVERIFY(searchShown(*apps));
            QTRY_VERIFY(m_icons->isMissing(IconCache::appIcon("org.example.webview")));
            QTRY_VERIFY(iconShown(*apps, *m_icons, "org.example.video").has_value());
            // The cache keeps the image at its own size; fitting it to the square is left to the
            // drawing.
            QCOMPARE(iconShown(*apps, *m_icons, "org.example.video")->size(), QSize(64, 40));
            shown.save(QStringLiteral("apps-demo"));
        }
        // Game mode on: the status carries the game part; switched off, it goes.
        awaitTask(m_model->refreshStatus());
        QVERIFY(m_model->status().game.has_value());
        QCOMPARE(m_model->status().game->running, QStringList{"Arena Tactics"});
        // Sent through the core and not through a view, so the model hears of it only when it
        // reads the status again.
        const GamesSwitch off{false};
        awaitTask(core().send<GamesState>(Endpoints::gamesSwitch, off));
        awaitTask(m_model->refreshStatus());
        QVERIFY(!m_model->status().game.has_value());
    }

    // ---- the chip -------------------------------------------------------

    void chipFollowsStatus()
    {
        // A connected status without a game part, which is how game mode being off is reported.
        m_model->feed(QJsonObject{{"state", "connected"}});
        GameModeChip chip(*m_model);
        chip.resize(420, chip.sizeHint().height());
        chip.show();
        QVERIFY(!chip.gameMode().on());
        // Fetched once and read again after the status changes, so it has to report the button's
        // current state.
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(chip.parts().button);
        QCOMPARE(reader->text(QAccessible::Name), QStringLiteral("Игровой режим"));
        QVERIFY(reader->state().checkable);
        QVERIFY(!reader->state().checked);
        QCOMPARE(chip.parts().button->badge(), GameModeChip::offBadge);
        QCOMPARE(chip.parts().button->toolTip(), GameModeChip::tipWhenOff);
        // The tunnel is up, but with game mode off the chip shows no line, not even the waiting
        // one.
        QCOMPARE(lineShown(chip), QString());

        // The presence of "game" is what switches the chip on; the figures inside feed its line. A
        // jitter of 15 is just enough for the uneven mark.
        m_model->feed(QJsonObject{{"state", "connected"},
                                  {"game", QJsonObject{{"running", QJsonArray{"Arena"}},
                                                       {"samples", 10},
                                                       {"rttMs", 41},
                                                       {"jitterMs", 15},
                                                       {"heavy", true}}}});
        QVERIFY(chip.gameMode().on());
        QVERIFY(reader->state().checked);
        QCOMPARE(chip.parts().button->toolTip(), GameModeChip::tipWhenOn);
        QCOMPARE(lineShown(chip), QStringLiteral("Arena · пинг 41 мс, скачки 15 мс · неровно"));
        // The uneven connection shows in the colour as well as in the words.
        QCOMPARE(lineColor(chip), SystemColors::yellow());
        QCOMPARE(hintShown(chip), QStringLiteral("идёт тяжёлая загрузка — пинг может прыгать"));
        // The lines that appeared get their room.
        QCoreApplication::processEvents();
        // Events are processed first, so the new lines are counted in the size hint before the
        // chip adjusts to it.
        chip.adjustSize();
        QCoreApplication::processEvents();
        QVERIFY(chip.height() >= chip.minimumSizeHint().height());
        QVERIFY(chip.grab().toImage().save(testOutputDir() + QStringLiteral("/games-chip-on.png")));

        // Tunnel not connected: the chip stays, the line goes.
        m_model->setVpn(VpnStatus::reasserting);
        // The position follows the game part and the line needs the tunnel as well, so the two
        // part ways here.
        QVERIFY(chip.gameMode().on());
        QCOMPARE(lineShown(chip), QString());
        QCOMPARE(hintShown(chip), QString());
    }

    // Switching game mode fades the line in and out and moves the capsule's look with the
    // same spring; a line that only the status brings or takes (the tunnel going down and
    // up) comes and goes at once.
    void chipLineFadesWhenSwitched()
    {
        QuibFrameClock& clock = QuibFrameClock::shared();
        // The clock is shared by the whole process, so its setting is remembered and put back at
        // the end for the tests that follow.
        const bool wasInstant = clock.instant();
        // With instant on, the springs would jump to their ends; manual then leaves time standing
        // until advance() is called.
        clock.setInstant(false);
        clock.setManual(true);
        const QJsonObject off{{"state", "connected"}};
        // The game part is there with an empty running list: game mode is on and waiting for a
        // game.
        const QJsonObject on{{"state", "connected"}, {"game", QJsonObject{{"running", QJsonArray{}}}}};
        m_model->feed(off);
        GameModeChip chip(*m_model);
        chip.show();
        QCOMPARE(lineOpacity(chip), 0.0);

        m_model->feed(on);
        // The text is set at once while its opacity has barely left zero, so text and opacity have
        // to be checked apart.
        QCOMPARE(lineShown(chip), QStringLiteral("ждёт игру"));
        QCOMPARE(chip.parts().button->badge(), GameModeChip::onBadge);
        QVERIFY(lineOpacity(chip) < 0.1);
        QVERIFY(chip.parts().button->onAmount() < 0.1);
        // A short step that lands inside the movement; the later step of 2.0 is long enough for
        // the spring to come to rest.
        clock.advance(0.08);
        QVERIFY2(lineOpacity(chip) > 0.1 && lineOpacity(chip) < 1.0,
                 qPrintable(QString::number(lineOpacity(chip))));
        QVERIFY(chip.parts().button->onAmount() > 0.1 && chip.parts().button->onAmount() < 1.0);
        clock.advance(2.0);
        QCOMPARE(lineOpacity(chip), 1.0);
        QCOMPARE(chip.parts().button->onAmount(), 1.0);

        m_model->setVpn(VpnStatus::reasserting);
        // No time has passed since the tunnel went down, so an exact zero means that the line was
        // cut and not faded.
        QCOMPARE(lineOpacity(chip), 0.0);
        m_model->feed(on);
        // The same game part with the tunnel back: the line is whole again with the clock still
        // standing.
        QCOMPARE(lineOpacity(chip), 1.0);

        m_model->feed(off);
        // The line has no current text any more, but it must still be almost fully visible for the
        // fade to have something to fade.
        QCOMPARE(lineShown(chip), QString());
        QVERIFY(lineOpacity(chip) > 0.9);
        QVERIFY(chip.parts().button->onAmount() > 0.9);
        clock.advance(0.08);
        QVERIFY2(lineOpacity(chip) > 0.0 && lineOpacity(chip) < 0.9,
                 qPrintable(QString::number(lineOpacity(chip))));
        // The capsule is at a middle value along with the line, so neither jumps ahead of the
        // other.
        QVERIFY(chip.parts().button->onAmount() > 0.0 && chip.parts().button->onAmount() < 0.9);
        clock.advance(2.0);
        QCOMPARE(lineOpacity(chip), 0.0);
        QCOMPARE(chip.parts().button->onAmount(), 0.0);
        // Without this the next test's animations would wait for an advance() that never comes.
        clock.setManual(false);
        clock.setInstant(wasInstant);
    }

    // The asked-for position shows at once; success refreshes the status and keeps it
    // until the status turns over; a failure drops it.
    void chipFlip()
    {
        m_model->feed(QJsonObject{{"state", "connected"}});
        // The chip reads the status again after a successful switch, so that request needs an
        // answer too.
        m_f->serveStatus();
        GameModeChip chip(*m_model);
        chip.show();
        // Held, so the time in which the request is out can be examined.
        fake().queue(Endpoints::gamesSwitch, Reply::held(Reply::json(R"({"enabled":true})")));
        QTest::mouseClick(chip.parts().button, Qt::LeftButton);
        QTRY_COMPARE(fake().heldCount(), 1);
        QCOMPARE(bodyOf(fake().heldRequest(0)), (QJsonObject{{"enabled", true}}));
        // On already, before any reply: the chip shows what was asked for, unlike the switch on
        // the game mode screen.
        QVERIFY(chip.gameMode().on());
        QVERIFY(chip.gameMode().busy());
        // Busy, not disabled (the keyboard stays on it); a press meanwhile asks nothing.
        QVERIFY(chip.parts().button->busy() && chip.parts().button->isEnabled());
        // Screen readers are told that the button is busy as well.
        QVERIFY(QAccessible::queryAccessibleInterface(chip.parts().button)->state().busy);
        QTest::mouseClick(chip.parts().button, Qt::LeftButton);
        QVERIFY(chip.gameMode().on());
        // The second press neither sends a request nor turns the asked-for position back.
        QCOMPARE(fake().count(Endpoints::gamesSwitch), 1);
        // The line follows the asked-for position too, although the status has no game part yet.
        QCOMPARE(lineShown(chip), QStringLiteral("ждёт игру"));
        // Taken before the release, so the one additional read can be put down to the successful
        // switch.
        const int statusReads = fake().count(Endpoints::status);
        fake().release();
        // Busy ends only after the status has been read again, which is why the count can be
        // compared directly below.
        QTRY_VERIFY(!chip.gameMode().busy());
        QCOMPARE(fake().count(Endpoints::status), statusReads + 1);
        // The status still reports no game: the chip keeps the asked-for position.
        QVERIFY(chip.gameMode().on());
        // The asked-for value stays set; dropping it now would make the chip jump to off until the
        // next status arrives.
        QCOMPARE(chip.gameMode().pending(), std::optional<bool>(true));
        // An empty game part is enough to confirm game mode, and with that the asked-for value has
        // done its work.
        m_model->feed(QJsonObject{{"state", "connected"}, {"game", QJsonObject{}}});
        QVERIFY(!chip.gameMode().pending().has_value());
        QVERIFY(chip.gameMode().on());

        // A failing switch: back to the status's position at once, nothing shown.
        fake().on(Endpoints::gamesSwitch, Reply::json("null"));
        // The chip is on, so this press asks for off. The reply is a success by its status code,
        // but a null body holds no state and counts as a failure.
        QTest::mouseClick(chip.parts().button, Qt::LeftButton);
        QTRY_VERIFY(!chip.gameMode().busy());
        QVERIFY(!chip.gameMode().pending().has_value());
        // On comes from the status again and not from the request, which has been dropped.
        QVERIFY(chip.gameMode().on());
        // One request for each accepted press: the failure was not followed by another try.
        QCOMPARE(fake().count(Endpoints::gamesSwitch), 2);
    }
};

QUIB_TEST_MAIN(TestGamesScreens)
#include "tst_gamesscreens.moc"
