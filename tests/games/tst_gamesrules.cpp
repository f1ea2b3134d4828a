// The rules of game mode, the apps screen and the chip that need no screen: the icon
// cache against the fake service, icon paths, the records, the status line and row
// texts, the groups and search of the apps, and the chip's ping line.

#include "common/awaittask.h"
#include "common/testmain.h"
#include "common/testsupport.h"
#include "core/appsrecords.h"
#include "core/gamesrecords.h"
#include "fakeservice/demogames.h"
#include "games/appsmodel.h"
#include "games/gamemode.h"
#include "games/iconcache.h"
#include "home/gamemodechip.h"

#include <QSignalSpy>
#include <QTest>

namespace {
using Reply = FakeService::Reply;

// Decodes a whole games report. A body of the wrong shape throws DecodeError out of here, which
// gamesDecoding relies on.
GamesState gamesFrom(const QByteArray& json)
{
    return decodeJson<GamesState>(json);
}

// Decodes the wrapping body and hands back just its list, so the body has to carry both "active"
// and "apps"; leaving out either one throws before a list exists.
QList<DesktopApp> appsFrom(const QByteArray& json)
{
    return decodeJson<DesktopAppsBody>(json).apps;
}

} // namespace

// Each slot named with _data fills a table, and Qt Test runs the slot of the same name without
// that ending once per row, fetching the columns by name. Slots without a table run once. The fake
// service is built inside the slots that need it, so no state passes from one test to the next.
class TestGamesRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- icons ----------------------------------------------------------

    void iconPath_data()
    {
        // The first column is the id as the service names it, the second is what must stand after
        // "id=" in the request.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("sent");
        // Letters, digits, dot, hyphen, underscore and tilde are unreserved in URLs and pass
        // through unchanged.
        QTest::newRow("plain") << "org.example.app-1_x~"
                               << "org.example.app-1_x~";
        QTest::newRow("space") << "my game"
                               << "my%20game";
        // Escapes are made from UTF-8 bytes: each of these four letters takes two bytes, so ё
        // becomes %D1%91 and the word yields eight escapes.
        QTest::newRow("non-ascii") << QStringLiteral("ёлка") << "%D1%91%D0%BB%D0%BA%D0%B0";
        // These signs separate or join query parts, yet they are expected unescaped inside the id.
        // Escaping them would change the path that is sent and the key the cache is asked with.
        QTest::newRow("query signs stay") << "a&b=c+d"
                                          << "a&b=c+d";
        QTest::newRow("more that stay") << "p/q?r:s@t!$'()*,;"
                                        << "p/q?r:s@t!$'()*,;";
        // A bare # would start the fragment and cut the id short, and a bare % would read as the
        // start of an escape, so both have to be encoded; the quote and angle brackets are encoded
        // too.
        QTest::newRow("escaped") << "x#y%z\"<>"
                                 << "x%23y%25z%22%3C%3E";
    }
    // The id goes over the wire exactly as encoded.
    void iconPath()
    {
        QFETCH(QString, id);
        QFETCH(QString, sent);
        // Apps and games share the same encoding and differ only in the path before the id.
        QCOMPARE(IconCache::appIcon(id).path(), QStringLiteral("/api/apps/icon?id=") + sent);
        QCOMPARE(IconCache::gameIcon(id).path(), QStringLiteral("/api/games/icon?id=") + sent);

        ServiceFixture f;
        // The image itself does not matter here: a 404 is enough, because the fake service records
        // the request whatever it answers.
        f.service.on(Endpoints::gameIcon, Reply::json({}, 404));
        IconCache cache(*f.core);
        QVERIFY(!awaitTask(cache.image(IconCache::gameIcon(id))).has_value());
        QCOMPARE(f.service.requests().size(), 1);
        // Compared as received by the service, so a second encoding or a decoding on the way, such
        // as %20 turning into %2520, would show.
        QCOMPARE(f.service.requests().first().path, QStringLiteral("/api/games/icon?id=") + sent);
    }

    // Each path is fetched once per run: a loaded image is kept, a failure (HTTP error,
    // a body that is no image, no service at all) is never retried.
    void iconFetchedOnce()
    {
        ServiceFixture f;
        // The sides differ on purpose: 64 by 40 shows that the image keeps its own size and
        // proportions in the cache.
        const QByteArray png = DemoGames::iconPng(QStringLiteral("x"), 64, 40);
        // Three answers for one endpoint, told apart by the query: a real image, an HTTP error,
        // and a successful reply whose body does not decode as an image.
        f.service.on(Endpoints::appIcon, QStringLiteral("id=good"), Reply::json(png));
        f.service.on(Endpoints::appIcon, QStringLiteral("id=gone"), Reply::json({}, 404));
        f.service.on(Endpoints::appIcon, QStringLiteral("id=text"), Reply::json("not an image"));
        IconCache cache(*f.core);
        // The second round asks for the same three paths again and must get the same results
        // without new requests.
        for (int round = 0; round < 2; ++round) {
            const auto good = awaitTask(cache.image(IconCache::appIcon("good")));
            QVERIFY(good.has_value());
            QCOMPARE(good->size(), QSize(64, 40));
            QVERIFY(!awaitTask(cache.image(IconCache::appIcon("gone"))).has_value());
            QVERIFY(!awaitTask(cache.image(IconCache::appIcon("text"))).has_value());
        }
        // Three paths asked twice make six calls to the cache but three requests. Six here would
        // mean nothing was kept, four or five that some result was asked for again.
        QCOMPARE(f.service.count(Endpoints::appIcon), 3);
        // Both kinds of failure are remembered as missing, which tells them apart from a path that
        // has not been asked for yet.
        QVERIFY(cache.isMissing(IconCache::appIcon("gone")));
        QVERIFY(cache.isMissing(IconCache::appIcon("text")));

        // No service: the path stays a placeholder after the service comes back.
        QUrl base;
        {
            // The service listens just long enough to get an address and is destroyed at the end
            // of the scope, so the address is well formed but nothing answers on it.
            FakeService gone;
            QVERIFY(gone.listen());
            base = gone.baseUrl();
        }
        // A second core is needed because the fixture's core points at a running service; the
        // token folder can be shared.
        Core core(base, f.tokenFile.path());
        IconCache offline(core);
        QVERIFY(!awaitTask(offline.image(IconCache::appIcon("good"))).has_value());
        // A failed connection marks the path just as an HTTP error does, although no reply ever
        // came.
        QVERIFY(offline.isMissing(IconCache::appIcon("good")));
    }

    // ---- game records and texts -----------------------------------------

    void gamesDecoding()
    {
        // Covers the tolerated input: an explicit null reads like an absent value, and the unknown
        // key "extra" is ignored.
        const GamesState s =
            gamesFrom(R"({"enabled":null,"catalog":[{"id":"a","name":"A","p2p":null}],"extra":1})");
        // Unset is kept apart from false here, so code reading "enabled" or "p2p" has to handle
        // the missing value.
        QVERIFY(!s.enabled.has_value());
        QCOMPARE(s.catalog->size(), 1);
        QVERIFY(!s.catalog->first().p2p.has_value());
        // A body that is null as a whole is valid when the caller decodes an optional, and means
        // that there is no report.
        QVERIFY(!decodeJson<std::optional<GamesState>>("null").has_value());
        // A catalog entry needs both id and name, and a value of the wrong type is an error rather
        // than a default: "yes" is no boolean, "a" is no list.
        QVERIFY_THROWS_EXCEPTION(DecodeError, gamesFrom(R"({"catalog":[{"id":"a"}]})"));
        QVERIFY_THROWS_EXCEPTION(DecodeError, gamesFrom(R"({"catalog":[{"name":"A"}]})"));
        QVERIFY_THROWS_EXCEPTION(DecodeError, gamesFrom(R"({"enabled":"yes"})"));
        QVERIFY_THROWS_EXCEPTION(DecodeError, gamesFrom(R"({"installed":"a"})"));
    }

    void statusLine_data()
    {
        // The tone is carried as an int, so the enum needs no registration as a column type. An
        // empty text stands for no line at all.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("tone");
        // One game for each way a line is chosen: "a" has known countries, "b" is between players,
        // "c" and "d" have unknown servers, and "r" plays directly without the tunnel.
        const QByteArray games = R"("catalog":[{"id":"a","name":"Alpha","countries":["de"]},
            {"id":"b","name":"Beta","p2p":true},{"id":"c","name":"Gamma","other":true},
            {"id":"d","name":"Delta","other":true},{"id":"r","name":"Rus","direct":true}])";
        // Puts the catalog in front of the row's own keys, so each row spells out just the state
        // it is about.
        const auto with = [&](const char* rest) { return "{" + games + "," + QByteArray(rest) + "}"; };
        using T = GameMode::Tone;
        // "enabled" is absent, which counts as off: no line although a game runs and a node is up.
        // The symbol and tone here are never compared.
        QTest::newRow("off") << with(R"("running":["a"],"node":"n")") << QString() << QString() << 0;
        // Two ids are running, yet neither counts: "r" is a direct game and "zz" is not in the
        // catalog. A line that looked at the length of the list alone would get this wrong.
        QTest::newRow("no game") << with(R"("enabled":true,"running":["r","zz"],"node":"n")")
                                 << "Игра не запущена. Когда запустите — сервер подберётся сам."
                                 << "info.circle" << int(T::hint);
        // An empty node is checked before the kinds of game, so "a" and "b" share one line
        // although their servers are chosen differently.
        QTest::newRow("no node") << with(R"("enabled":true,"running":["a","b"],"node":"")")
                                 << "Alpha, Beta · туннель не поднят"
                                 << "exclamationmark.triangle" << int(T::orange);
        // "near" is true as well, but when all the running games have unknown servers that text
        // comes first.
        QTest::newRow("all other")
            << with(R"("enabled":true,"running":["c","d"],"node":"n","near":true)")
            << "Gamma, Delta · серверы игры неизвестны — ближайший и самый быстрый путь"
            << "checkmark.circle" << int(T::teal);
        // No "near" is needed here: for games between players the line is fine as soon as a node
        // is up.
        QTest::newRow("all p2p") << with(R"("enabled":true,"running":["b"],"node":"n")")
                                 << "Beta · матч между игроками — сервер ближайший к вам"
                                 << "checkmark.circle" << int(T::teal);
        // One p2p game and one of unknown servers: neither "all" row applies.
        QTest::newRow("mixed near") << with(R"("enabled":true,"running":["b","c"],"node":"n","near":true)")
                                    << "Beta, Gamma · сервер рядом с серверами игры: "
                                    << "checkmark.circle" << int(T::teal);
        // The country name is taken as the service sends it and placed after the colon.
        QTest::newRow("near")
            << with(R"("enabled":true,"running":["a"],"node":"n","near":true,"nodeCountry":"Германия")")
            << "Alpha · сервер рядом с серверами игры: Германия"
            << "checkmark.circle" << int(T::teal);
        // The wanted countries us and de share de with the available ones, so a fitting server
        // exists and the line says it is still being chosen.
        QTest::newRow("choosing")
            << with(R"("enabled":true,"running":["a"],"node":"n","countries":["us","de"],"available":["de"])")
            << "Alpha · подбираю сервер рядом с серверами игры…"
            << "arrow.clockwise" << int(T::blue);
        // Wanted is us, available is de, and nothing is shared. The catalog entry of "a" lists de,
        // which shows that the report's own "countries" decide and not those of the game.
        QTest::newRow("none near")
            << with(R"("enabled":true,"running":["a"],"node":"n","countries":["us"],"available":["de"])")
            << "Alpha · в подписке нет нод рядом с серверами этой игры"
            << "exclamationmark.triangle" << int(T::orange);
        // The service's names inside the sentence: right-to-left ones isolated, control
        // characters left out.
        const QByteArray rtl = R"("catalog":[{"id":"a","name":"لعبة\u202e","countries":["de"]},
            {"id":"b","name":"Be\tta\u0007","p2p":true}])";
        // The escapes in the JSON are read by the decoder. The override U+202E and the bell U+0007
        // vanish, the tab becomes a space, and the names that read right to left are wrapped in
        // U+2068 and U+2069, while "Be ta" stays bare.
        QTest::newRow("right-to-left names")
            << QByteArray(
                   "{" + rtl +
                   R"(,"enabled":true,"running":["a","b"],"node":"n","near":true,"nodeCountry":"ألمانيا"})")
            << "\u2068لعبة\u2069, Be ta · сервер рядом с серверами игры: \u2068ألمانيا\u2069"
            << "checkmark.circle" << int(T::teal);
    }
    void statusLine()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        QFETCH(QString, symbol);
        QFETCH(int, tone);
        const auto line = GameMode::status(gamesFrom(json));
        // Whether there is a line is checked first, for both outcomes; the return below then keeps
        // the off row from reading an empty optional.
        QCOMPARE(line.has_value(), !text.isEmpty());
        if (!line)
            return;
        QCOMPARE(line->text, text);
        QCOMPARE(line->symbol, symbol);
        QCOMPARE(int(line->tone), tone);
    }

    void gameSubtitle_data()
    {
        QTest::addColumn<QByteArray>("game");
        QTest::addColumn<QString>("subtitle");
        // "direct" wins over "other", and the leading word comes from the id "r" standing in the
        // running list of the state in gameSubtitle.
        QTest::newRow("russia, running") << QByteArray(R"({"id":"r","name":"R","direct":true,"other":true})")
                                         << "Запущена · Серверы в России — лучше без туннеля";
        // With both flags set the unknown servers are named, so the order of the checks matters.
        QTest::newRow("other before p2p") << QByteArray(R"({"id":"o","name":"O","other":true,"p2p":true})")
                                          << "Серверы неизвестны — ближайший и самый быстрый путь";
        // "de" is available, but the match between players is still what the row tells.
        QTest::newRow("p2p") << QByteArray(R"({"id":"p","name":"P","p2p":true,"countries":["de"]})")
                             << "Матч между игроками — ближайший сервер";
        // The game's order is kept and unavailable countries are skipped: us drops out, de and jp
        // are taken, and nl is available but comes third.
        QTest::newRow("first two available")
            << QByteArray(R"({"id":"c","name":"C","countries":["us","de","jp","nl"]})") << "Сервер: de, jp";
        // us is not among de, jp and nl, so no country is left to name. The next row shows that a
        // game without a country list ends in the same text.
        QTest::newRow("none available") << QByteArray(R"({"id":"c","name":"C","countries":["us"]})")
                                        << "Нод рядом с серверами нет в подписке";
        QTest::newRow("no countries")
            << QByteArray(R"({"id":"c","name":"C"})") << "Нод рядом с серверами нет в подписке";
    }
    void gameSubtitle()
    {
        QFETCH(QByteArray, game);
        QFETCH(QString, subtitle);
        // One state for all rows: what changes from row to row is the game alone.
        const GamesState info = gamesFrom(R"({"running":["r"],"available":["de","jp","nl"]})");
        QCOMPARE(GameMode::subtitle(decodeJson<DesktopGame>(game), info), subtitle);
    }

    // The hint names installed or running games with servers in Russia, until split
    // tunnelling has both its switch and the service's list on.
    void russiaHint()
    {
        // Of the catalog, "r" is named because it is installed and "q" because it runs. "a" is not
        // direct, "z" is direct but neither installed nor running, and "x" has no catalog entry.
        // That leaves R1 and R2.
        const GamesState info = gamesFrom(R"({"installed":["a","r","x"],"running":["q"],"catalog":[
            {"id":"a","name":"A"},{"id":"r","name":"R1","direct":true},{"id":"q","name":"R2","direct":true},
            {"id":"z","name":"R3","direct":true}]})");
        const QString text = QStringLiteral("R1, R2") + GameMode::hintTail;
        // A right-to-left name leads the sentence without turning it around.
        const GamesState rtl =
            gamesFrom(R"({"installed":["r"],"catalog":[{"id":"r","name":"لعبة","direct":true}]})");
        // A default split state has neither flag on, so the hint is due.
        QCOMPARE(GameMode::russiaHint(rtl, SplitState{}),
                 QStringLiteral("\u2068لعبة\u2069") + GameMode::hintTail);
        // Isolation keeps the name from setting the direction of the whole text, so the sentence
        // is still laid out from left to right.
        QVERIFY(!GameMode::russiaHint(rtl, SplitState{})->isRightToLeft());
        QCOMPARE(GameMode::russiaHint(info, SplitState{}), text);
        // Each flag alone is not enough: the first value is the switch, the last is the service's
        // list. The hint goes only when both are true.
        QCOMPARE(GameMode::russiaHint(info, SplitState{true, {}, {}, false}), text);
        QCOMPARE(GameMode::russiaHint(info, SplitState{false, {}, {}, true}), text);
        QVERIFY(!GameMode::russiaHint(info, SplitState{true, {}, {}, true}));
        // While the split state is unknown nothing is claimed about it, so there is no hint
        // either.
        QVERIFY(!GameMode::russiaHint(info, std::nullopt));
        // An installed game that is not direct gives nothing to name, and the result is empty
        // rather than the bare tail.
        QVERIFY(!GameMode::russiaHint(gamesFrom(R"({"installed":["a"],"catalog":[{"id":"a","name":"A"}]})"),
                                      SplitState{}));
        // Shown games: installed ones in catalog order; unknown installed ids are not listed.
        QCOMPARE(info.shownGames().size(), 2);
        // "a" stands first and "r" second, as in the catalog. "q" runs but is not installed, so it
        // takes part in the hint and not in this list.
        QCOMPARE(info.shownGames().at(1).name, QStringLiteral("R1"));
    }

    // ---- apps -----------------------------------------------------------

    // A search moves a group's rows by the apps' places alone: the rows end as the picked
    // apps, few runs of leaving and coming rows go as removals and insertions (the list
    // keeps the heights it measured), many as one reset.
    void appsRepick_data()
    {
        // Both lists hold ascending places in a list of 40 apps; the flag tells which kind of
        // model signal the change has to use.
        QTest::addColumn<QList<int>>("was");
        QTest::addColumn<QList<int>>("picks");
        QTest::addColumn<bool>("reset");
        QList<int> all(40), evens, firstHalf;
        std::iota(all.begin(), all.end(), 0);
        for (int i = 0; i < 40; ++i) {
            if (i % 2 == 0)
                evens.append(i);
            if (i < 20)
                firstHalf.append(i);
        }
        // Places 20 to 39 leave as one run, so a single removal is enough.
        QTest::newRow("narrowed to a run") << all << firstHalf << false;
        QTest::newRow("widened from a run") << firstHalf << all << false;
        // What leaves is 2 to 4, 8 to 29 and 31 to 38: three runs, still few enough to go one by
        // one.
        QTest::newRow("runs here and there") << all << QList<int>{0, 1, 5, 6, 7, 30, 39} << false;
        // All twenty odd places leave, each a run of its own, which is too many for single
        // removals.
        QTest::newRow("one in two left") << all << evens << true;
        QTest::newRow("one in two back") << evens << all << true;
        // Nothing is shared, yet it is not a reset: 0 to 19 leave as one run and 20 to 22 come as
        // another.
        QTest::newRow("swapped halves") << firstHalf << QList<int>{20, 21, 22} << false;
        // Just one run leaves, but a group that becomes empty resets, and so does one filled from
        // empty in the next row.
        QTest::newRow("emptied") << all << QList<int>{} << true;
        QTest::newRow("filled") << QList<int>{} << evens << true;
    }
    void appsRepick()
    {
        QFETCH(QList<int>, was);
        QFETCH(QList<int>, picks);
        QFETCH(bool, reset);
        QList<DesktopApp> apps;
        // The number goes into both id and name, so a row that ends up with the wrong app can be
        // told by its id.
        for (int i = 0; i < 40; ++i)
            apps.append(appsFrom(QStringLiteral(R"({"active":true,"apps":[{"id":"a%1","name":"App %1"}]})")
                                     .arg(i)
                                     .toUtf8())
                            .first());
        const AppsIndex index = AppsIndex::of(apps, {});
        AppsGroupModel group(QStringLiteral("other"));
        // Brings the group from empty to the starting rows. The spies are attached after this, so
        // these first signals are not counted.
        group.repick(index, {}, was);
        QCOMPARE(group.rowCount(), was.size());
        QSignalSpy resets(&group, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&group, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&group, &QAbstractItemModel::rowsInserted);
        // The group is told the old places as well as the new ones; the old ones must be those its
        // rows stand for, since the change is worked out between the two lists.
        group.repick(index, was, picks);
        QStringList ids, expected;
        // Joins the id of the app with that of the row, so a row keeping a stale id beside a new
        // app fails the comparison.
        for (const AppRow& r : group.rows())
            ids.append(r.app.id + u'/' + r.id);
        for (int i : picks)
            expected.append(apps.at(i).id + u'/' + apps.at(i).id);
        QCOMPARE(ids, expected);
        QCOMPARE(resets.size(), reset ? 1 : 0);
        // The two ways exclude each other: a reset comes without removals and insertions, and
        // without a reset there has to be at least one of them.
        QCOMPARE(removed.isEmpty() && inserted.isEmpty(), reset);
    }

    void appsDecoding()
    {
        // A null kind falls back to "other" and a null note to an empty text, so later code needs
        // no check for either.
        const QList<DesktopApp> apps =
            appsFrom(R"({"active":true,"apps":[{"id":"a","name":"A","kind":null,"note":null}]})");
        QCOMPARE(apps.first().kind, QStringLiteral("other"));
        QCOMPARE(apps.first().note, QString());
        // Flags that are left out read as false.
        QVERIFY(!apps.first().icon && !apps.first().direct && !apps.first().running &&
                !apps.first().autoPick);
        // Both keys of the body are required, as are id and name of an app, and 1 is not accepted
        // for a boolean.
        QVERIFY_THROWS_EXCEPTION(DecodeError, appsFrom(R"({"apps":[]})"));
        QVERIFY_THROWS_EXCEPTION(DecodeError, appsFrom(R"({"active":true})"));
        QVERIFY_THROWS_EXCEPTION(DecodeError, appsFrom(R"({"active":true,"apps":[{"id":"a"}]})"));
        QVERIFY_THROWS_EXCEPTION(DecodeError,
                                 appsFrom(R"({"active":true,"apps":[{"id":"a","name":"A","icon":1}]})"));
        // An empty choice is written as an empty list and not left out, which is how switching off
        // the last app reaches the service.
        QCOMPARE(encodeJson(DirectApps{}), QByteArray(R"({"direct":[]})"));
    }

    // Groups by kind, by title in code-point order, the trading group last; unknown kinds
    // read "Прочее" each in a group of its own.
    void appGroups()
    {
        // The kinds come mixed up, so the order of the groups has to come from the rules. "o" has
        // no kind and "w" an unknown one.
        const QList<DesktopApp> apps = appsFrom(R"({"active":false,"apps":[
            {"id":"t","name":"T","kind":"trading"},{"id":"d","name":"D","kind":"dev"},
            {"id":"o","name":"O"},{"id":"w","name":"W","kind":"weird"},{"id":"m","name":"M","kind":"messenger"},
            {"id":"me","name":"Me","kind":"media"},{"id":"g","name":"G","kind":"game"},
            {"id":"r","name":"R","kind":"running"},{"id":"b","name":"B","kind":"browser"},
            {"id":"b2","name":"B2","kind":"browser"}]})");
        QStringList titles, members;
        for (const AppsRules::Group& g : AppsRules::groups(apps)) {
            titles.append(AppsRules::kindTitle(g.kind));
            QStringList ids;
            for (const DesktopApp& a : g.apps)
                ids.append(a.id);
            members.append(ids.join(u','));
        }
        // Code-point order puts "Медиа" before "Мессенджеры", since д comes before с. "Прочее"
        // stands twice: once for "other" and once for the unknown kind.
        QCOMPARE(titles, (QStringList{"Браузеры", "Запущены", "Игры", "Медиа", "Мессенджеры", "Прочее",
                                      "Прочее", "Разработка", "Торговля — готовые пути QUIB"}));
        // Inside a group the apps keep the order in which the service sent them.
        QCOMPARE(members.first(), QStringLiteral("b,b2"));
        // The running group and unknown kinds share one symbol, so an unknown kind still gets an
        // icon.
        QCOMPARE(AppsRules::kindIcon(QStringLiteral("running")), QStringLiteral("square.grid.2x2.fill"));
        QCOMPARE(AppsRules::kindIcon(QStringLiteral("weird")), QStringLiteral("square.grid.2x2.fill"));
        QCOMPARE(AppsRules::kindIcon(QStringLiteral("dev")),
                 QStringLiteral("chevron.left.forwardslash.chevron.right"));
    }

    void appSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        // An empty query filters nothing, and one of blanks alone counts as empty after trimming.
        QTest::newRow("empty") << "" << QStringList{"org.tele", "b", "c"};
        QTest::newRow("blank") << " \t " << QStringList{"org.tele", "b", "c"};
        // "tele" is found in the id of the first app, whose name is "Chat", and in the name
        // "Telegraph"; a match in either is enough.
        QTest::newRow("any case, trimmed") << "  TELE\t" << QStringList{"org.tele", "b"};
        QTest::newRow("by id") << "org." << QStringList{"org.tele"};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void appSearch()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, ids);
        const QList<DesktopApp> apps = appsFrom(R"({"active":false,"apps":[
            {"id":"org.tele","name":"Chat"},{"id":"b","name":"Telegraph"},{"id":"c","name":"Other"}]})");
        QStringList found;
        for (const DesktopApp& a : AppsRules::shown(apps, query))
            found.append(a.id);
        QCOMPARE(found, ids);
    }

    void appTexts()
    {
        // With nothing chosen the headline explains the screen; with a choice it gives the count,
        // and the second argument decides whether the note about connecting follows.
        QCOMPARE(AppsRules::headline(0, true),
                 QStringLiteral("Отмеченные приложения ходят в интернет мимо туннеля — как будто QUIB "
                                "выключен только для них."));
        QCOMPARE(AppsRules::headline(2, false),
                 QStringLiteral("Напрямую: 2 · вступит в силу при подключении"));
        QCOMPARE(AppsRules::headline(2, true), QStringLiteral("Напрямую: 2"));
        // Note and running state are joined by the dot just when both exist, so neither one alone
        // leaves a stray separator.
        DesktopApp a;
        a.note = QStringLiteral("заметка");
        QCOMPARE(AppsRules::detail(a), QStringLiteral("заметка"));
        a.running = true;
        QCOMPARE(AppsRules::detail(a), QStringLiteral("заметка · запущено"));
        a.note.clear();
        QCOMPARE(AppsRules::detail(a), QStringLiteral("запущено"));
        a.running = false;
        QCOMPARE(AppsRules::detail(a), QString());
    }

    // ---- the chip's line ------------------------------------------------

    void chipLine_data()
    {
        // The status travels as an int and is cast back in chipLine.
        QTest::addColumn<int>("vpn");
        QTest::addColumn<QByteArray>("game"); // empty: no game part
        QTest::addColumn<QString>("text");    // empty: no line
        QTest::addColumn<bool>("shaky");
        QTest::addColumn<QString>("hint");
        const int up = int(VpnStatus::connected);
        // A game part is there, but any line needs the connected status, and reasserting is not
        // that.
        QTest::newRow("not connected")
            << int(VpnStatus::reasserting) << QByteArray("{}") << QString() << false << QString();
        // No game part and a part without running games read the same, so the line alone cannot
        // tell whether game mode is on.
        QTest::newRow("no game part") << up << QByteArray() << "ждёт игру" << false << QString();
        QTest::newRow("waiting") << up << QByteArray(R"({"local":true})") << "ждёт игру" << false
                                 << QString();
        // Without a round-trip time there is no figure to show yet; the hint about heavy traffic
        // appears already.
        QTest::newRow("measuring") << up << QByteArray(R"({"running":["A","B"],"heavy":true})")
                                   << "A, B · меряю пинг…" << false
                                   << "идёт тяжёлая загрузка — пинг может прыгать";
        // 10 of 10 samples are lost, so the 40 ms is not shown as a ping, and the line counts as
        // shaky.
        QTest::newRow("silent server")
            << up << QByteArray(R"({"running":["A"],"samples":10,"lost":10,"rttMs":40})")
            << "A · сервер не отвечает" << true << QString();
        // A jitter of 15 is the first that counts as uneven; the next row has 14 and stays calm
        // with everything else equal.
        QTest::newRow("jitter 15") << up
                                   << QByteArray(R"({"running":["A"],"samples":10,"rttMs":40,"jitterMs":15})")
                                   << "A · пинг 40 мс, скачки 15 мс · неровно" << true << QString();
        QTest::newRow("jitter 14") << up
                                   << QByteArray(R"({"running":["A"],"samples":10,"rttMs":40,"jitterMs":14})")
                                   << "A · пинг 40 мс, скачки 14 мс" << false << QString();
        // Both causes are reported, but there is room for one hint, and the local network goes
        // first. The missing jitter shows as 0.
        QTest::newRow("local before heavy")
            << up << QByteArray(R"({"running":["A"],"samples":3,"rttMs":1,"local":true,"heavy":true})")
            << "A · пинг 1 мс, скачки 0 мс" << false << "скачки в вашей сети (Wi-Fi, провайдер)";
        // The time alone is enough for a figure; a missing sample count must not be taken for
        // total loss.
        QTest::newRow("rtt without samples") << up << QByteArray(R"({"running":["A"],"rttMs":33})")
                                             << "A · пинг 33 мс, скачки 0 мс" << false << QString();
        // No game running but figures: the ping part alone, and never a hint.
        QTest::newRow("figures, no game")
            << up << QByteArray(R"({"samples":5,"lost":1,"rttMs":20,"local":true})")
            << "пинг 20 мс, скачки 0 мс · неровно" << true << QString();
    }
    void chipLine()
    {
        QFETCH(int, vpn);
        QFETCH(QByteArray, game);
        QFETCH(QString, text);
        QFETCH(bool, shaky);
        QFETCH(QString, hint);
        // An empty column leaves the part unset, which differs from "{}", a part that is present
        // with nothing in it.
        std::optional<GameStatus> part;
        if (!game.isEmpty())
            part = decodeJson<GameStatus>(game);
        const auto line = GameModeChip::line(VpnStatus(vpn), part);
        QCOMPARE(line.has_value(), !text.isEmpty());
        if (!line)
            return;
        QCOMPARE(line->text, text);
        QCOMPARE(line->shaky, shaky);
        // A missing hint is compared as an empty text, so the table needs no separate column for
        // whether there is one.
        QCOMPARE(line->hint.value_or(QString()), hint);
    }
};

// The class with Q_OBJECT is declared in a source file, so its generated code has to be included
// after it.
QUIB_TEST_MAIN(TestGamesRules)
#include "tst_gamesrules.moc"
