// The notice feed against the fake service: loading and sorting, the four requests and
// their local changes, the ask with its pause, and the system notifications of new notices.

#include "common/testmain.h"
#include "recordingnotifications.h"

#include "common/awaittask.h"
#include "common/testsupport.h"
#include "notices/noticefeed.h"
#include "platform/systemlog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Describes one notice as the fake service sends it. The constructor is implicit and the time has
// a default, so N{"a"}, N{"b"} make a tie and the feed must keep them in the order given; several
// tests rely on that to find "b" at index 1.
struct N
{
    N(QString id_, QString at_ = QStringLiteral("2026-12-01T10:00:00Z"))
        : id(std::move(id_)), at(std::move(at_))
    {
    }
    QString id;
    QString at;
    bool seen = false;
    // Three states: unset leaves the key out of the JSON, while false and true are written as they
    // are. Tests check the difference between "no flag" and "flag is false".
    std::optional<bool> dismissed;
    // Extra keys for the JSON, written last, so they can add a field such as "level" or replace
    // one of the basic ones with any value, even one of the wrong type.
    QJsonObject extra;
};

QJsonObject noticeObject(const N& n)
{
    QJsonObject o{
        {"id", n.id}, {"at", n.at}, {"title", "Title " + n.id}, {"text", "Text " + n.id}, {"seen", n.seen}};
    if (n.dismissed)
        o.insert("dismissed", *n.dismissed);
    // QJsonObject::insert replaces an existing key, which is how a test turns "seen" into a string
    // or gives a notice another title.
    for (auto it = n.extra.begin(); it != n.extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// The whole reply body. QJsonObject keeps its keys sorted and the output is compact, so the same
// list of notices gives the same bytes each time. The repeated reply and the equal-length reply
// further down depend on this.
QByteArray feedJson(const QList<N>& notices)
{
    QJsonArray a;
    for (const N& n : notices)
        a.append(noticeObject(n));
    return QJsonDocument(QJsonObject{{"notices", a}}).toJson(QJsonDocument::Compact);
}

QStringList idsOf(const QList<Notice>& notices)
{
    QStringList out;
    for (const Notice& n : notices)
        out.append(n.id);
    return out;
}

// A pause that ends only when the test says so.
struct NoticeSleeper
{
    // One entry for each pause begun, so its size tells a test whether a pause was asked for and
    // its values tell how long.
    QList<std::chrono::milliseconds> asked;
    // Continues the waiting task when called. Only the latest pause's callback is kept, and it is
    // empty until the first pause has been asked for, so wait for `asked` to grow before calling
    // it.
    std::function<void()> wake;

    // The returned function captures `this`, so it must not run after this object is gone. It
    // ignores the QObject passed to it: when that scope object dies during a pause, it is not this
    // sleeper that ends the wait.
    ScopedWait::Sleeper sleeper()
    {
        return [this](std::chrono::milliseconds d, QObject*, std::function<void()> w) {
            asked.append(d);
            wake = std::move(w);
        };
    }
};

// Members are built in this order and destroyed in reverse. The recording centre is therefore
// current before the feed exists, and the feed goes first, while the core it refers to is still
// alive. The lambda in `feed` holds `this`, so a Fixture must stay where it was built.
struct Fixture
{
    IsolatedDefaults defaults;
    RecordingNotifications center;
    ServiceFixture fx;
    bool loggedIn = true;
    // The login state is read through the lambda when the feed asks for it, so a test can change
    // `loggedIn` after construction.
    NoticeFeed feed{*fx.core, [this] { return loggedIn; }};

    // Sets the standing answer for the feed endpoint without loading anything; a later call
    // replaces it. Use this instead of load() when the test has to start the request itself.
    void serve(const QList<N>& notices)
    {
        fx.service.on(Endpoints::notices, FakeService::Reply::json(feedJson(notices)));
    }
    // Returns only when the load has ended, so a test can check the list, the store and the posted
    // notifications right after it.
    void load(const QList<N>& notices)
    {
        serve(notices);
        awaitTask(feed.loadNotices());
    }
    int count(const QByteArray& method, const QString& route) const
    {
        return fx.service.count(method, route);
    }
    int count(const Endpoint& e) const { return fx.service.count(e); }
    // The latest POST to this route. At least one must have been recorded, as constLast() may not
    // be called on an empty list.
    FakeService::Request last(const QString& route) const
    {
        return fx.service.requests("POST", route).constLast();
    }
};

} // namespace

// Qt Test runs the private slots in the order declared and calls a test once per row of its _data
// slot. Each test builds its own Fixture, so no feed, store or recorded request is carried from
// one to the next.
class TestNoticeFeed : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sortsNewestFirst_data();
    void sortsNewestFirst();
    void badRepliesKeepTheList_data();
    void badRepliesKeepTheList();
    void equalReloadIsSilent();
    void largeAndRepeatedReplies_data();
    void largeAndRepeatedReplies();
    void emptyFeedEmptiesTheList();

    void announcesEachNewNoticeOnce();
    void firstLoadOnAnEmptyFeedStillRecords();
    void announcesOnlyUnseenActiveNotices();
    void notificationContent_data();
    void notificationContent();
    void forgetsNoticesThatLeft();
    void announcementsPerLoad_data();
    void announcementsPerLoad();
    void rememberedIdsAreBounded();
    void sameRememberedSetIsNotRewritten();
    void unsavedAnnouncementsAreLoggedOnce();

    void askLoadsTwiceAroundThePause();
    void askCutShortByItsScope();
    void askWhileLoggedOutSendsNothing();

    void dismissMovesAtOnceThenAsks();
    void dismissTargets_data();
    void dismissTargets();
    void undoKeepsSeen();
    void clearDropsTheReadList();
    void markSeen();
    void markSeenWithNothingUnread();
    void reloadDoesNotUndoALocalChange_data();
    void reloadDoesNotUndoALocalChange();
    void importantNotice_data();
    void importantNotice();
    void markImportantShown();
};

// ---- loading ---------------------------------------------------------------

void TestNoticeFeed::sortsNewestFirst_data()
{
    QTest::addColumn<QStringList>("ats"); // ids are "n0", "n1", … in the service's order
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("newest first") << QStringList{"2026-01-01T00:00:00Z", "2026-03-01T00:00:00Z",
                                                 "2026-02-01T00:00:00Z"}
                                  << QStringList{"n1", "n2", "n0"};
    // n1 and n3 share the February time, n0 and n2 the January one: the groups swap places, but
    // inside each group the lower index stays first.
    QTest::newRow("ties keep the service's order")
        << QStringList{"2026-01-01T00:00:00Z", "2026-02-01T00:00:00Z", "2026-01-01T00:00:00Z",
                       "2026-02-01T00:00:00Z"}
        << QStringList{"n1", "n3", "n0", "n2"};
    // Both "yesterday" and the empty string fail to parse. They go below even the 2020 notice and
    // keep their own order, n0 before n2, instead of being dropped.
    QTest::newRow("unreadable last, in order")
        << QStringList{"yesterday", "2020-01-01T00:00:00Z", "", "2026-01-01T00:00:00Z"}
        << QStringList{"n3", "n1", "n0", "n2"};
    // 12:00 at +03:00 is 09:00 UTC, which is earlier than 10:00 UTC, so n1 comes first. Comparing
    // the strings would put n0 first.
    QTest::newRow("offsets compare as instants")
        << QStringList{"2026-01-01T12:00:00+03:00", "2026-01-01T10:00:00Z"} << QStringList{"n1", "n0"};
    // The two times differ only in milliseconds; a comparison cut to whole seconds would see a tie
    // and leave n0 in front.
    QTest::newRow("fraction of a second")
        << QStringList{"2026-01-01T10:00:00.100Z", "2026-01-01T10:00:00.900Z"} << QStringList{"n1", "n0"};
    // Long enough that an unstable sort would reorder ties.
    QStringList manyAts;
    QStringList manyExpected;
    // Every third entry is unreadable (i = 0, 3, 6 …) and the others end in second 1 for odd i and
    // second 0 for even i: 1 gives :01, 2 gives :00, 5 gives :01.
    for (int i = 0; i < 40; ++i) {
        manyAts.append(i % 3 == 0 ? QStringLiteral("later")
                                  : QStringLiteral("2026-01-01T00:00:0%1Z").arg(i % 2));
    }
    // Builds the expected order without sorting: the groups are walked from newest to unreadable,
    // and each is collected by rising index, just as a stable sort leaves it. The list starts n1,
    // n5, n7.
    for (const QString& wanted : {QStringLiteral("2026-01-01T00:00:01Z"),
                                  QStringLiteral("2026-01-01T00:00:00Z"), QStringLiteral("later")}) {
        for (int i = 0; i < manyAts.size(); ++i) {
            if (manyAts[i] == wanted)
                manyExpected.append(QStringLiteral("n%1").arg(i));
        }
    }
    QTest::newRow("many ties") << manyAts << manyExpected;
    // Only the 1999 time is readable, so n4 leads although it is by far the oldest. The other four
    // count as unreadable and follow in the service's order.
    QTest::newRow("no zone, no seconds, date only, bad month are unreadable")
        << QStringList{"2026-01-01T10:00:00", "2026-01-01T10:00Z", "2026-01-01", "2026-13-01T10:00:00Z",
                       "1999-01-01T00:00:00Z"}
        << QStringList{"n4", "n0", "n1", "n2", "n3"};
}

void TestNoticeFeed::sortsNewestFirst()
{
    QFETCH(QStringList, ats);
    QFETCH(QStringList, expected);

    Fixture f;
    QList<N> notices;
    // Ids are numbered by position in the reply, so the expected ids say directly where each
    // notice came from.
    for (int i = 0; i < ats.size(); ++i)
        notices.append(N{QStringLiteral("n%1").arg(i), ats[i]});
    f.load(notices);
    QCOMPARE(idsOf(f.feed.notices()), expected);
}

void TestNoticeFeed::badRepliesKeepTheList_data()
{
    QTest::addColumn<FakeService::Reply>("reply");

    // Valid JSON, but not an object, so this row gets past a check that only asks whether the text
    // parses.
    QTest::newRow("null") << FakeService::Reply::json("null");
    QTest::newRow("no notices key") << FakeService::Reply::json("{}");
    // One notice without a required field spoils the whole reply: the list is not replaced by
    // whatever could be read.
    QTest::newRow("a notice without seen") << FakeService::Reply::json(
        R"({"notices":[{"id":"x","at":"2026-01-01T00:00:00Z","title":"t","text":""}]})");
    QTest::newRow("seen of another type") << FakeService::Reply::json(
        R"({"notices":[{"id":"x","at":"2026-01-01T00:00:00Z","title":"t","text":"","seen":"no"}]})");
    QTest::newRow("garbage") << FakeService::Reply::json("<html>");
    QTest::newRow("error reply") << FakeService::Reply::json(R"({"error":"boom"})", 500);
    QTest::newRow("unauthorised") << FakeService::Reply::json("{}", 401);
}

void TestNoticeFeed::badRepliesKeepTheList()
{
    QFETCH(FakeService::Reply, reply);

    Fixture f;
    // A good list has to be in place first, otherwise "kept" could not be told from "never
    // filled". This is also the first feed the store sees, so it posts nothing, and the zero count
    // at the end covers both loads.
    f.load({N{"a"}, N{"b", "2026-12-02T00:00:00Z"}});
    const QList<Notice> before = f.feed.notices();
    QCOMPARE(before.size(), 2);

    // Attached after the good load, so any signal counted here comes from the bad reply.
    QSignalSpy changed(&f.feed, &NoticeFeed::noticesChanged);
    f.fx.service.on(Endpoints::notices, reply);
    awaitTask(f.feed.loadNotices()); // returns normally
    // At least one request for each of the two loads. The exact number is left open, so a reply
    // that is asked for more than once does not fail the test.
    QVERIFY(f.count(Endpoints::notices) >= 2);
    QCOMPARE(f.feed.notices(), before);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(f.center.posted.size(), 0);
}

// A long feed is read away from the GUI thread and a reply equal to the last good one is
// not read again: the list is the same either way, local changes still hold on it, and a
// long reply that does not decode leaves the list alone.
void TestNoticeFeed::largeAndRepeatedReplies_data()
{
    // The size of the feed picks the path. The test itself checks that the long one reaches 100
    // KiB of JSON, so a shorter notice format cannot quietly turn both rows into the same case.
    QTest::addColumn<int>("size");
    QTest::newRow("short feed") << 20;
    QTest::newRow("long feed, read aside") << 2000;
}

void TestNoticeFeed::largeAndRepeatedReplies()
{
    QFETCH(int, size);
    const QDateTime base(QDate(2026, 12, 1), QTime(0, 0), Qt::UTC);
    QList<N> feed;
    QList<std::pair<int, QString>> order; // minutes back, id
    for (int i = 0; i < size; ++i) {
        // 7919 is prime and shares no factor with 20 or 2000, so `back` takes each value from 0 to
        // size - 1 once and no two times tie. With size 20, i = 1 gives 19 and i = 2 gives 18.
        // Another size must also have no factor in common with it.
        const int back = (i * 7919) % size;
        feed << N{QStringLiteral("n%1").arg(i), base.addSecs(-60 * back).toString(Qt::ISODate)};
        order << std::pair{back, feed.last().id};
    }
    // Pairs sort by minutes back first, so the smallest, which is the newest notice, leads.
    std::sort(order.begin(), order.end());
    QStringList expected;
    for (const auto& o : order)
        expected << o.second;
    // The length matters only for the long row; for 20 notices the first condition already passes.
    QVERIFY(size < 100 || feedJson(feed).size() >= 100 * 1024);

    Fixture f;
    QSignalSpy changed(&f.feed, &NoticeFeed::noticesChanged);
    f.load(feed);
    QCOMPARE(idsOf(f.feed.notices()), expected);
    QCOMPARE(changed.count(), 1);
    const QList<Notice> first = f.feed.notices();

    // The same bytes again: same list, and the signal count stays at 1.
    awaitTask(f.feed.loadNotices());
    QCOMPARE(f.feed.notices(), first);
    QCOMPARE(changed.count(), 1);

    // A reply as long as the last one but one character apart is read.
    const qsizetype length = feedJson(feed).size();
    // The first entry is n0, whose title goes from "Title n0" to "Title m0". The length stays the
    // same, which the next check confirms, so a feed that compared only lengths would miss the
    // change.
    feed.first().extra.insert("title", "Title m0");
    QCOMPARE(feedJson(feed).size(), length);
    f.serve(feed);
    awaitTask(f.feed.loadNotices());
    QCOMPARE(changed.count(), 2);
    const auto titled = std::find_if(f.feed.notices().begin(), f.feed.notices().end(),
                                     [](const Notice& n) { return n.id == QStringLiteral("n0"); });
    QVERIFY(titled != f.feed.notices().end());
    QCOMPARE(titled->title, QStringLiteral("Title m0"));

    // A dismissal still being sent holds on the same reply read again.
    f.fx.service.on(Endpoints::noticesDismiss,
                    FakeService::Reply::held(FakeService::Reply::json(R"({"ok":true})")));
    // A notice from the middle of the sorted list, so neither end is a special case.
    const QString moved = expected.at(size / 2);
    auto write = f.feed.dismissNotices({moved}, false);
    // Once the dismissal is held at the service, the reload below is sure to run while that write
    // is still open.
    QTRY_COMPARE(f.fx.service.heldCount(), 1);
    // The reply still says the notice is active and is equal to the last good one. The local
    // dismissal has to hold even though nothing new came in.
    awaitTask(f.feed.loadNotices());
    // False also when the id is not found, so losing the notice fails the check just as losing its
    // read state does.
    const auto isMoved = [&] {
        for (const Notice& n : f.feed.notices())
            if (n.id == moved)
                return n.isRead();
        return false;
    };
    QVERIFY(isMoved());
    // The dismissal has to finish before the next step, so that the broken reply is the only thing
    // that could still change the list.
    f.fx.service.release();
    awaitTask(std::move(write));

    // The same long reply with one notice broken: nothing changes.
    feed.last().extra.insert("seen", "no");
    // Taken after the dismissal, so the comparison also shows that the local change survives the
    // refused reply.
    const QList<Notice> before = f.feed.notices();
    f.serve(feed);
    awaitTask(f.feed.loadNotices());
    QCOMPARE(f.feed.notices(), before);
}

void TestNoticeFeed::equalReloadIsSilent()
{
    Fixture f;
    QSignalSpy changed(&f.feed, &NoticeFeed::noticesChanged);
    f.load({N{"a"}, N{"b"}});
    QCOMPARE(changed.count(), 1);
    // The notices are equal by value though they come from a second request, so no signal is sent
    // and views have nothing to redraw.
    f.load({N{"a"}, N{"b"}});
    QCOMPARE(changed.count(), 1);

    // One field of one notice differs: a change.
    N seenB{"b"};
    seenB.seen = true;
    f.load({N{"a"}, seenB});
    QCOMPARE(changed.count(), 2);
    QVERIFY(f.feed.notices().at(1).seen);
}

// An empty list in a well-formed reply is an answer and replaces what was there, unlike the bad
// replies above, which keep it.
void TestNoticeFeed::emptyFeedEmptiesTheList()
{
    Fixture f;
    f.load({N{"a"}});
    QCOMPARE(f.feed.notices().size(), 1);
    f.load({});
    QVERIFY(f.feed.notices().isEmpty());
}

// ---- system notifications ----------------------------------------------------

namespace {
// `count` notices, newest first: "n0" is the newest.
QList<N> newestFirst(int count)
{
    QList<N> out;
    // Each notice is one second older than the one before, so there are no ties: n0 is at midnight
    // and n1 at 23:59:59 the day before.
    for (int i = 0; i < count; ++i)
        out.append(N{QStringLiteral("n%1").arg(i),
                     QDateTime(QDate(2026, 12, 1), QTime(0, 0), Qt::UTC).addSecs(-i).toString(Qt::ISODate)});
    return out;
}
} // namespace

void TestNoticeFeed::announcesEachNewNoticeOnce()
{
    Fixture f;
    // It is the missing key that marks the first feed. If the store already had one, even an empty
    // list, the load below would post all three notices.
    QVERIFY(!f.defaults.store().contains("noticesShown"));

    // The first feed ever seen here is only recorded.
    const QList<N> three{N{"a", "2026-12-03T00:00:00Z"}, N{"b", "2026-12-02T00:00:00Z"},
                         N{"c", "2026-12-01T00:00:00Z"}};
    f.load(three);
    QVERIFY(f.center.posted.isEmpty());
    // Sorted before comparing, because only the set of remembered ids matters here.
    QStringList stored = f.defaults.store().stringList("noticesShown").value_or(QStringList());
    stored.sort();
    QCOMPARE(stored, (QStringList{"a", "b", "c"}));

    // A fourth notice arrives: only it is posted, and only on the load that brought it.
    QList<N> four = three;
    four.prepend(N{"d", "2026-12-04T00:00:00Z"});
    f.load(four);
    QCOMPARE(f.center.identifiers(), QStringList{"quib.d"});
    // The first of these loads stored "d" too, so the second finds nothing new.
    f.load(four);
    QCOMPARE(f.center.identifiers(), QStringList{"quib.d"});

    // The remembered ids changed elsewhere: the same feed is news again where they lack it.
    f.defaults.store().set(QStringLiteral("noticesShown"), QStringList{"a", "b", "c"});
    // The reply is the same as the last one, yet "d" is posted again: the comparison with the
    // stored ids runs on each load and reads the store afresh, even when the list itself does not
    // change.
    f.load(four);
    QCOMPARE(f.center.identifiers(), (QStringList{"quib.d", "quib.d"}));
    stored = f.defaults.store().stringList("noticesShown").value_or(QStringList());
    stored.sort();
    QCOMPARE(stored, (QStringList{"a", "b", "c", "d"}));
}

void TestNoticeFeed::firstLoadOnAnEmptyFeedStillRecords()
{
    Fixture f;
    f.load({});
    // An empty list must be stored, not nothing. If the key were still missing, the next load
    // would count as the first one and record "a" and "b" without announcing them.
    QCOMPARE(f.defaults.store().stringList("noticesShown"), std::optional(QStringList()));
    f.load({N{"a", "2026-12-01T00:00:00Z"}, N{"b", "2026-12-02T00:00:00Z"}});
    QCOMPARE(f.center.identifiers(), (QStringList{"quib.b", "quib.a"})); // list order, newest first
}

void TestNoticeFeed::announcesOnlyUnseenActiveNotices()
{
    Fixture f;
    // A value of another type counts as empty, but the key exists: notices are news.
    f.defaults.store().set("noticesShown", QStringLiteral("garbage"));
    N seen{"seen"};
    seen.seen = true;
    N read{"read"};
    read.dismissed = true;
    N activeFlag{"active"};
    activeFlag.dismissed = false;
    // All four share the default time, so they stay in the order given and the posted identifiers
    // follow it.
    f.load({seen, read, activeFlag, N{"plain"}});
    QCOMPARE(f.center.identifiers(), (QStringList{"quib.active", "quib.plain"}));

    // Seen and read notices are still remembered as part of the feed, never posted later.
    QStringList stored = f.defaults.store().stringList("noticesShown").value_or(QStringList());
    stored.sort();
    // Only the two announced ids are in the store. "seen" is not, so it is posted below as soon as
    // its flag is cleared, while "read" is still dismissed and stays out.
    QCOMPARE(stored, (QStringList{"active", "plain"}));
    seen.seen = false;
    f.load({seen, read, activeFlag, N{"plain"}});
    QCOMPARE(f.center.identifiers(), (QStringList{"quib.active", "quib.plain", "quib.seen"}));
}

void TestNoticeFeed::notificationContent_data()
{
    QTest::addColumn<QJsonObject>("extra");
    QTest::addColumn<QVariantMap>("userInfo");

    QTest::newRow("https link") << QJsonObject{{"url", "https://quib.example/n"}}
                                << QVariantMap{{"url", "https://quib.example/n"}};
    // The link is passed on unchanged whatever its scheme; filtering is not done when the
    // notification is posted.
    QTest::newRow("other link kept for the tap to judge")
        << QJsonObject{{"url", "http://quib.example/n"}} << QVariantMap{{"url", "http://quib.example/n"}};
    // An empty or null link gives a map without the "url" key, the same as no link at all, so
    // whoever handles the click needs to check only whether the key is there.
    QTest::newRow("empty link") << QJsonObject{{"url", ""}} << QVariantMap();
    QTest::newRow("null link") << QJsonObject{{"url", QJsonValue::Null}} << QVariantMap();
    QTest::newRow("no link") << QJsonObject() << QVariantMap();
}

void TestNoticeFeed::notificationContent()
{
    QFETCH(QJsonObject, extra);
    QFETCH(QVariantMap, userInfo);

    Fixture f;
    // An empty list, unlike a missing key, makes the coming load announce its notice instead of
    // only recording it.
    f.defaults.store().set("noticesShown", QStringList());
    N n{"n1"};
    n.extra = extra;
    f.load({n});
    QCOMPARE(f.center.posted.size(), 1);
    const LocalNotification& posted = f.center.posted.first();
    QCOMPARE(posted.identifier, QStringLiteral("quib.n1"));
    QCOMPARE(posted.title, QStringLiteral("Title n1"));
    QCOMPARE(posted.body, QStringLiteral("Text n1"));
    QCOMPARE(posted.userInfo, userInfo);
}

void TestNoticeFeed::forgetsNoticesThatLeft()
{
    Fixture f;
    f.load({N{"a"}, N{"b"}});
    // "a" is gone from the feed, so its id is dropped from the store as well. The store follows
    // the feed and does not grow with each notice ever seen.
    f.load({N{"b"}});
    QCOMPARE(f.defaults.store().stringList("noticesShown"), std::optional(QStringList{"b"}));
    // Back in the feed, "a" is news again.
    f.load({N{"a"}, N{"b"}});
    QCOMPARE(f.center.identifiers(), QStringList{"quib.a"});
}

// ---- ask -----------------------------------------------------------------------

void TestNoticeFeed::announcementsPerLoad_data()
{
    QTest::addColumn<int>("fresh");
    QTest::addColumn<QStringList>("identifiers");
    QTest::addColumn<QString>("summary");

    QTest::newRow("one") << 1 << QStringList{"quib.n0"} << QString();
    QTest::newRow("up to the cap, one by one")
        << 3 << QStringList{"quib.n0", "quib.n1", "quib.n2"} << QString();
    // Up to three notices are posted one by one. With four, the three newest get their own and the
    // rest share one under "quib.more": 4 - 3 = 1 in its text.
    QTest::newRow("beyond the cap: the newest and one summary")
        << 4 << QStringList{"quib.n0", "quib.n1", "quib.n2", "quib.more"} << "И ещё 1 — в списке уведомлений";
    // 5000 notices arrive, the newest 500 are considered and three of them are posted alone, so
    // the summary counts 500 - 3 = 497.
    QTest::newRow("a flood") << 5000 << QStringList{"quib.n0", "quib.n1", "quib.n2", "quib.more"}
                             << "И ещё 497 — в списке уведомлений"; // only the newest 500 are news
}

void TestNoticeFeed::announcementsPerLoad()
{
    QFETCH(int, fresh);
    QFETCH(QStringList, identifiers);
    QFETCH(QString, summary);

    Fixture f;
    f.defaults.store().set("noticesShown", QStringList());
    f.load(newestFirst(fresh));
    QCOMPARE(f.center.identifiers(), identifiers);
    // Without a summary the last one posted is the oldest of the new notices: with three of them
    // it is n2, so its body is "Text n2".
    QCOMPARE(f.center.posted.constLast().body,
             summary.isEmpty() ? QStringLiteral("Text n%1").arg(fresh - 1) : summary);
    // Every one of them counts as announced: the next load posts nothing.
    f.load(newestFirst(fresh));
    QCOMPARE(f.center.identifiers(), identifiers);
}

void TestNoticeFeed::rememberedIdsAreBounded()
{
    Fixture f;
    f.defaults.store().set("noticesShown", QStringList());
    // More notices than the memory holds, so the oldest must be left out.
    QList<N> feed = newestFirst(int(NoticeFeed::shownMemory) + 100);
    // The newest notice has an id of a megabyte.
    feed.prepend(N{QString(1 << 20, u'x'), QStringLiteral("2026-12-02T00:00:00Z")});
    f.load(feed);
    // The second load shows that the stored set has settled: the long id and the notices beyond
    // the window do not alter it when the same feed comes again.
    f.load(feed);

    const QStringList stored = f.defaults.store().stringList("noticesShown").value_or(QStringList());
    // The window is the newest `shownMemory` notices. The long id takes one place in it but is not
    // stored, which leaves one fewer, and no older notice fills the gap.
    QCOMPARE(stored.size(), NoticeFeed::shownMemory - 1); // the window holds the long id too
    QVERIFY(std::all_of(stored.begin(), stored.end(),
                        [](const QString& id) { return id.size() <= NoticeFeed::maxIdLength; }));
    // Stored newest first; the long id in front of n0 was left out.
    QCOMPARE(stored.first(), QStringLiteral("n0"));
    // The long id is never announced: it could not be remembered.
    QVERIFY(!f.center.identifiers().contains(QStringLiteral("quib.") + feed.first().id));
}

void TestNoticeFeed::sameRememberedSetIsNotRewritten()
{
    Fixture f;
    // The same ids as in the feed below but in the other order: the comparison must be by set, or
    // each load would write the store again.
    f.defaults.store().set("noticesShown", QStringList{"b", "a"});
    // Attached after the set() above, so that write is not counted.
    QSignalSpy writes(&f.defaults.store(), &UserDefaults::changed);
    f.load({N{"a", "2026-12-02T00:00:00Z"}, N{"b", "2026-12-01T00:00:00Z"}});
    f.load({N{"a", "2026-12-02T00:00:00Z"}, N{"b", "2026-12-01T00:00:00Z"}});
    QCOMPARE(writes.count(), 0);
    QVERIFY(f.center.posted.isEmpty());
    f.load({N{"b", "2026-12-01T00:00:00Z"}});
    QCOMPARE(writes.count(), 1);
}

void TestNoticeFeed::unsavedAnnouncementsAreLoggedOnce()
{
    Fixture f;
    // A store on a disk that takes no writes: a path under a plain file.
    QTemporaryDir dir;
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement. No directory can be made below a plain file, so each save to the path built from
    // it fails.
    QVERIFY(QFile(dir.filePath("blocker")).open(QIODevice::WriteOnly));
    UserDefaults unwritable(dir.filePath("blocker/QUIB/defaults.conf"));
    // The feed now reads and writes this store. The usual one is put back further down, before
    // `unwritable` is destroyed, as the feed outlives it.
    UserDefaults::setStandard(&unwritable);
    QStringList logged;
    // The observer holds a reference to `logged`, so it is cleared before that list goes out of
    // scope.
    SystemLog::setObserver([&logged](const QString& line) { logged.append(line); });

    // The first load records "a" without posting; the next two bring "b" and "c", one each. All
    // three have something to save, so there are several failures but only one line may be logged.
    f.load({N{"a", "2026-12-01T00:00:00Z"}});
    f.load({N{"b", "2026-12-02T00:00:00Z"}, N{"a", "2026-12-01T00:00:00Z"}});
    f.load({N{"c", "2026-12-03T00:00:00Z"}, N{"b", "2026-12-02T00:00:00Z"}});
    // The line may arrive after the loads have returned. Once it is in, one more pass of the event
    // loop gives a second line the chance to show up before the count is checked.
    QTRY_VERIFY(!logged.isEmpty());
    QCoreApplication::processEvents();
    SystemLog::setObserver({});
    UserDefaults::setStandard(&f.defaults.store());
    // Within the run each notice is still announced once; the log says, once, that the
    // next start will announce them again.
    QCOMPARE(f.center.identifiers(), (QStringList{"quib.b", "quib.c"}));
    QCOMPARE(logged.size(), 1);
    QVERIFY(logged.first().contains(QStringLiteral("уведомления")));
}

void TestNoticeFeed::askLoadsTwiceAroundThePause()
{
    Fixture f;
    NoticeSleeper pause;
    f.feed.setSleeper(pause.sleeper());
    f.serve({N{"a"}});

    auto task = f.feed.askNotices();
    // By now the first load has ended and its list is in place; the task is waiting for `wake`.
    QTRY_COMPARE(pause.asked.size(), 1);
    QCOMPARE(pause.asked.first(), 4000ms);
    QCOMPARE(f.count(Endpoints::notices), 1);
    QCOMPARE(idsOf(f.feed.notices()), QStringList{"a"});

    // Nothing more until the pause is over.
    f.serve({N{"a"}, N{"b", "2026-12-09T00:00:00Z"}});
    QVERIFY(f.fx.drained());
    QCOMPARE(f.count(Endpoints::notices), 1);
    // Only now may the second load run. It brings "b", whose later date puts it in front.
    pause.wake();
    awaitTask(std::move(task));
    QCOMPARE(f.count(Endpoints::notices), 2);
    QCOMPARE(idsOf(f.feed.notices()), (QStringList{"b", "a"}));
}

void TestNoticeFeed::askCutShortByItsScope()
{
    Fixture f;
    NoticeSleeper pause;
    f.feed.setSleeper(pause.sleeper());
    f.serve({N{"a"}});

    // Held by pointer so that the test can destroy it at a chosen moment.
    auto scope = std::make_unique<QObject>();
    auto task = f.feed.askNotices(scope.get());
    // The scope must go during the pause. Here `wake` is never called, so it is the scope's end
    // alone that lets the task go on.
    QTRY_COMPARE(pause.asked.size(), 1);
    scope.reset(); // the screen went away: the second load still runs, at once
    awaitTask(std::move(task));
    QCOMPARE(f.count(Endpoints::notices), 2);

    // A scope gone during the first load skips the pause altogether.
    scope = std::make_unique<QObject>();
    // The delay keeps the first load open long enough for the scope to be destroyed while it runs.
    // The lambda is called on the spot, just to set the delay on the reply.
    f.fx.service.queue(Endpoints::notices, [] {
        auto r = FakeService::Reply::json(feedJson({N{"a"}}));
        r.delayMs = 100;
        return r;
    }());
    task = f.feed.askNotices(scope.get());
    scope.reset();
    awaitTask(std::move(task));
    // Two requests from the first ask and two from this one: the second load is still made, while
    // the list of pauses has not grown.
    QCOMPARE(f.count(Endpoints::notices), 4);
    QCOMPARE(pause.asked.size(), 1);
}

void TestNoticeFeed::askWhileLoggedOutSendsNothing()
{
    Fixture f;
    NoticeSleeper pause;
    f.feed.setSleeper(pause.sleeper());
    // Changed after the feed was built; the task must still end normally, with neither a request
    // nor a pause.
    f.loggedIn = false;
    f.serve({N{"a"}});
    awaitTask(f.feed.askNotices());
    QVERIFY(f.fx.drained());
    QCOMPARE(f.count(Endpoints::notices), 0);
    QVERIFY(pause.asked.isEmpty());
}

// ---- dismiss, undo, clear, seen -------------------------------------------------

void TestNoticeFeed::dismissMovesAtOnceThenAsks()
{
    Fixture f;
    f.load({N{"a"}, N{"b"}});
    auto slow = FakeService::Reply::json(R"({"ok":true})");
    // Slow enough that the checks right after the call run before the service answers, so they see
    // only the local change.
    slow.delayMs = 200;
    f.fx.service.on(Endpoints::noticesDismiss, slow);

    QSignalSpy changed(&f.feed, &NoticeFeed::noticesChanged);
    auto task = f.feed.dismissNotices({"b"}, false);
    // The rows move before the service has answered.
    QCOMPARE(changed.count(), 1);
    // Both notices share a time, so "b" is at index 1. Dismissing also marks it seen.
    QCOMPARE(f.feed.notices().at(1).dismissed, std::optional(true));
    QVERIFY(f.feed.notices().at(1).seen);
    // The optional itself is tested: "a" must have no flag at all, not one set to false.
    QVERIFY(!f.feed.notices().at(0).dismissed);
    awaitTask(std::move(task));

    const QJsonObject body = bodyOf(f.last(Endpoints::noticesDismiss.path));
    QCOMPARE(stringsOf(body.value("ids")), QStringList{"b"});
    QCOMPARE(body.value("undo"), QJsonValue(false));

    // A refused request changes nothing back.
    f.fx.service.on(Endpoints::noticesDismiss, FakeService::Reply::json(R"({"error":"no"})", 500));
    // The service answers 500, yet "a" stays dismissed here. The local change is not rolled back;
    // a later reload brings the service's own view.
    awaitTask(f.feed.dismissNotices({"a"}, false));
    QCOMPARE(f.feed.notices().at(0).dismissed, std::optional(true));
}

void TestNoticeFeed::dismissTargets_data()
{
    QTest::addColumn<QList<bool>>("readFlags"); // per notice a, b, c, d
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("sent");

    // "b" is already read, so an empty list of ids stands for the other three: a, c and d.
    QTest::newRow("empty list: every active notice in feed order")
        << QList<bool>{false, true, false, false} << QStringList() << QStringList{"a", "c", "d"};
    // The request is still made, with an empty array of ids; the test counts one request and
    // checks that "ids" is an array.
    QTest::newRow("empty list, nothing active")
        << QList<bool>{true, true, true, true} << QStringList() << QStringList();
    // The order of the caller is kept: "d" before "b", although the feed shows them the other way
    // round.
    QTest::newRow("given ids as given")
        << QList<bool>{false, false, false, false} << QStringList{"d", "b"} << QStringList{"d", "b"};
}

void TestNoticeFeed::dismissTargets()
{
    QFETCH(QList<bool>, readFlags);
    QFETCH(QStringList, given);
    QFETCH(QStringList, sent);

    Fixture f;
    QList<N> notices;
    const QStringList ids{"a", "b", "c", "d"};
    for (int i = 0; i < ids.size(); ++i) {
        // Days 09, 08, 07 and 06, so the sorted feed is a, b, c, d and index i below is the same
        // notice as in `ids`.
        N n{ids[i], QStringLiteral("2026-12-0%1T00:00:00Z").arg(9 - i)};
        n.dismissed = readFlags[i];
        notices.append(n);
    }
    f.load(notices);
    f.fx.service.on(Endpoints::noticesDismiss, FakeService::Reply::json("{}"));
    awaitTask(f.feed.dismissNotices(given, false));

    QCOMPARE(f.count(Endpoints::noticesDismiss), 1);
    const QJsonObject body = bodyOf(f.last(Endpoints::noticesDismiss.path));
    QVERIFY(body.value("ids").isArray());
    QCOMPARE(stringsOf(body.value("ids")), sent);
    for (int i = 0; i < ids.size(); ++i) {
        const Notice& n = f.feed.notices().at(i);
        // A notice is read if it was so before or was just dismissed.
        QCOMPARE(n.isRead(), readFlags[i] || sent.contains(n.id));
        // Only the ids that were sent become seen. One that was already read arrived as unseen and
        // stays that way, so the dismissal leaves the others untouched.
        QCOMPARE(n.seen, sent.contains(n.id));
    }
}

void TestNoticeFeed::undoKeepsSeen()
{
    Fixture f;
    N read{"a"};
    read.dismissed = true;
    // The notice arrives dismissed but not seen. Undoing makes it active and seen at once, so it
    // goes back into the list without raising the unread count.
    f.load({read});
    f.fx.service.on(Endpoints::noticesDismiss, FakeService::Reply::json("{}"));
    awaitTask(f.feed.dismissNotices({"a"}, true));

    const Notice& n = f.feed.notices().first();
    // The flag is set to false, not removed.
    QCOMPARE(n.dismissed, std::optional(false));
    QVERIFY(n.seen);
    QCOMPARE(f.feed.unreadNotices(), 0);
    QCOMPARE(bodyOf(f.last(Endpoints::noticesDismiss.path)).value("undo"), QJsonValue(true));
}

void TestNoticeFeed::clearDropsTheReadList()
{
    Fixture f;
    N readB{"b", "2026-12-08T00:00:00Z"};
    readB.dismissed = true;
    N readD{"d", "2026-12-06T00:00:00Z"};
    readD.dismissed = true;
    f.load({N{"a", "2026-12-09T00:00:00Z"}, readB, N{"c", "2026-12-07T00:00:00Z"}, readD});
    // The service refuses, and the read notices still leave the list here; only "a" and "c"
    // remain, in their order.
    f.fx.service.on(Endpoints::noticesClear, FakeService::Reply::json(R"({"error":"later"})", 500));
    awaitTask(f.feed.clearDismissedNotices());

    QCOMPARE(idsOf(f.feed.notices()), (QStringList{"a", "c"}));
    QCOMPARE(f.count(Endpoints::noticesClear), 1);
    // The route is written out instead of taken from Endpoints::noticesClear, so this line also
    // holds the path itself. The body is an empty object, as no ids are sent.
    QCOMPARE(f.last("/api/notices/clear").body, QByteArray("{}"));
}

void TestNoticeFeed::markSeen()
{
    Fixture f;
    N read{"r"};
    read.dismissed = true;
    f.load({N{"a"}, N{"b"}, read});
    // Only "a" and "b": a dismissed notice is not unread even when it has not been seen.
    QCOMPARE(f.feed.unreadNotices(), 2);

    // Even a failed request ends with everything seen here, read notices included.
    auto slow = FakeService::Reply::json(R"({"error":"down"})", 503);
    slow.delayMs = 150;
    f.fx.service.on(Endpoints::noticesSeen, slow);
    auto task = f.feed.markNoticesSeen();
    // Unlike a dismissal, which shows at once, this change waits for the request to end. The delay
    // above leaves time to check that.
    QCOMPARE(f.feed.unreadNotices(), 2); // only once the request has ended
    awaitTask(std::move(task));

    QCOMPARE(f.feed.unreadNotices(), 0);
    for (const Notice& n : f.feed.notices())
        QVERIFY(n.seen);
    // An empty list of ids is sent, although two notices were unread and three become seen.
    QCOMPARE(f.last(Endpoints::noticesSeen.path).body, QByteArray(R"({"ids":[]})"));
}

void TestNoticeFeed::markSeenWithNothingUnread()
{
    Fixture f;
    N readUnseen{"r"};
    readUnseen.dismissed = true;
    N seen{"s"};
    seen.seen = true;
    // One notice is read but unseen, the other seen but active, so neither is unread and there is
    // nothing to ask for.
    f.load({readUnseen, seen});
    QCOMPARE(f.feed.unreadNotices(), 0);

    QSignalSpy changed(&f.feed, &NoticeFeed::noticesChanged);
    awaitTask(f.feed.markNoticesSeen());
    QVERIFY(f.fx.drained());
    QCOMPARE(f.count(Endpoints::noticesSeen), 0);
    QCOMPARE(changed.count(), 0);
    // With no request made, even the unseen read notice keeps its flag, whereas in markSeen() such
    // a notice is marked together with the unread ones.
    QVERIFY(!f.feed.notices().first().seen);
}

void TestNoticeFeed::reloadDoesNotUndoALocalChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("answerReloadFirst"); // the reload is answered while the change's request waits

    // The list changes only when the mark-seen request ends. The older reload then brings "unseen"
    // over a change made after that reload was sent.
    QTest::newRow("mark seen, reload answered after") << "seen" << false;
    QTest::newRow("dismiss, reload answered after") << "dismiss" << false;
    // The dismissal is already in the list, but its request is still open when the old answer
    // arrives.
    QTest::newRow("dismiss, reload answered while the request waits") << "dismiss" << true;
    QTest::newRow("important shown, reload answered after") << "important" << false;
}

void TestNoticeFeed::reloadDoesNotUndoALocalChange()
{
    QFETCH(QString, change);
    QFETCH(bool, answerReloadFirst);

    Fixture f;
    f.load({N{"a"}});
    QCOMPARE(f.feed.unreadNotices(), 1);

    // A reload is sent; the service's answer, still saying "unseen", is held.
    f.fx.service.on(Endpoints::notices,
                    FakeService::Reply::held(FakeService::Reply::json(feedJson({N{"a"}}))));
    auto reload = f.feed.loadNotices();
    // The reload must have reached the service before the change is made, because the case is
    // about an answer older than the change.
    QTRY_COMPARE(f.fx.service.heldCount(), 1);

    // Two routes cover the three changes: marking all seen and marking an important notice shown
    // both post to the "seen" endpoint.
    const QString route = change == "dismiss" ? Endpoints::noticesDismiss.path : Endpoints::noticesSeen.path;
    f.fx.service.on("POST", route, FakeService::Reply::held(FakeService::Reply::json(R"({"ok":true})")));
    auto write = change == "seen"      ? f.feed.markNoticesSeen()
                 : change == "dismiss" ? f.feed.dismissNotices({"a"}, false)
                                       : f.feed.markImportantShown("a");
    // Two replies are held now, in order of arrival: 0 is the reload, 1 is the change.
    QTRY_COMPARE(f.fx.service.heldCount(), 2);

    // Releasing a reply takes it out of the held ones. After release(0) the change's reply has
    // moved to index 0, hence the second 0 here; the other branch takes 1 first, so the reload
    // stays at 0.
    if (answerReloadFirst) {
        f.fx.service.release(0);
        awaitTask(std::move(reload));
        f.fx.service.release(0);
        awaitTask(std::move(write));
    } else {
        f.fx.service.release(1);
        awaitTask(std::move(write));
        f.fx.service.release(0);
        awaitTask(std::move(reload));
    }
    QCOMPARE(f.feed.unreadNotices(), 0);

    // A reload sent after the change is taken as it comes.
    f.load({N{"a"}, N{"b", "2026-12-02T10:00:00Z"}});
    QCOMPARE(idsOf(f.feed.notices()), (QStringList{"b", "a"}));
    QCOMPARE(f.feed.unreadNotices(), 2);
}

void TestNoticeFeed::importantNotice_data()
{
    QTest::addColumn<QStringList>("levels"); // notices "a" (newest) … ; "read:" marks a read one
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("expected"); // empty: none

    // "a" is newer but only "info", so the first "warn" in feed order is taken: "b", not the older
    // "c".
    QTest::newRow("newest warn") << QStringList{"info", "warn", "warn"} << QStringList() << "b";
    QTest::newRow("shown ones skipped") << QStringList{"warn", "warn"} << QStringList{"a"} << "b";
    QTest::newRow("read ones never") << QStringList{"read:warn", "info"} << QStringList() << QString();
    // Neither another case nor a longer word counts as "warn".
    QTest::newRow("exact match only")
        << QStringList{"Warn", "warning", "WARN", "info"} << QStringList() << QString();
    // Having been seen does not exclude a notice; being dismissed or already listed as shown does.
    QTest::newRow("seen still counts") << QStringList{"seen:warn"} << QStringList() << "a";
}

void TestNoticeFeed::importantNotice()
{
    QFETCH(QStringList, levels);
    QFETCH(QStringList, shown);
    QFETCH(QString, expected);

    Fixture f;
    QList<N> notices;
    for (int i = 0; i < levels.size(); ++i) {
        // Ids run "a", "b", … and the days go down from 09, so the first level belongs to the
        // newest notice. The date has a single digit for the day, which limits a row to nine
        // levels.
        N n{QString(QChar(u'a' + i)), QStringLiteral("2026-12-0%1T00:00:00Z").arg(9 - i)};
        QString level = levels[i];
        // Both prefixes are five characters long, hence mid(5). They are checked one after the
        // other, so "read:seen:warn" would set both flags.
        if (level.startsWith("read:")) {
            n.dismissed = true;
            level = level.mid(5);
        }
        if (level.startsWith("seen:")) {
            n.seen = true;
            level = level.mid(5);
        }
        n.extra.insert("level", level);
        notices.append(n);
    }
    f.load(notices);
    const std::optional<Notice> found = f.feed.importantNotice(shown);
    // No notice found compares as an empty id, which is how the rows write "none".
    QCOMPARE(found ? found->id : QString(), expected);
}

void TestNoticeFeed::markImportantShown()
{
    Fixture f;
    f.load({N{"a"}, N{"b"}});
    QStringList remembered;
    // The memory is full before the call: old0 to old99.
    for (int i = 0; i < 100; ++i)
        remembered.append(QStringLiteral("old%1").arg(i));
    f.defaults.store().set("noticePopupShown", remembered);

    f.fx.service.on(Endpoints::noticesSeen, FakeService::Reply::json("{}"));
    awaitTask(f.feed.markImportantShown("b"));
    const QStringList after = f.defaults.store().stringList("noticePopupShown").value_or(QStringList());
    QCOMPARE(after.size(), 100);
    // Adding "b" at the end pushes out the oldest, old0, so old1 leads and the size stays at 100.
    QCOMPARE(after.first(), QStringLiteral("old1"));
    QCOMPARE(after.last(), QStringLiteral("b"));
    QVERIFY(f.feed.notices().at(1).seen);
    // Only the notice named is marked seen, and the request carries just its id.
    QVERIFY(!f.feed.notices().at(0).seen);
    QCOMPARE(f.last(Endpoints::noticesSeen.path).body, QByteArray(R"({"ids":["b"]})"));

    // Again: remembered once, still asks the service.
    awaitTask(f.feed.markImportantShown("b"));
    // "b" is already there, so it is not added twice and no further old id is pushed out for it.
    QCOMPARE(f.defaults.store().stringList("noticePopupShown"), std::optional(after));
    QCOMPARE(f.count(Endpoints::noticesSeen), 2);
}

// The class with Q_OBJECT is defined in a .cpp file, so moc's output for it has to be included at
// the end, after the class is complete.
QUIB_TEST_MAIN(TestNoticeFeed)
#include "tst_noticefeed.moc"
