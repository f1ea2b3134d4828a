// The traffic screens' list models with replies long enough to be read and regrouped away
// from the GUI thread: the rows always end as the latest reply, search and open groups
// say, views are told of every change in a consistent order, and rows that stay keep
// their identity.

#include "common/testmain.h"
#include "core/l10n.h"
#include "design/kit/quiblist.h"
#include "design/kit/quiblistfeed.h"
#include "traffic/connectionsmodel.h"
#include "traffic/journalmodel.h"
#include "traffic/sitegrouping.h"
#include "traffic/splitmodel.h"

#include <QAbstractItemModelTester>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QTest>

namespace {

// `n` visits over n / 2 sites; every visit whose number is in `bumped` has one more connection.
QByteArray journalBody(int n, const QList<int>& bumped = {})
{
    QJsonArray list;
    for (int i = 0; i < n; ++i) {
        const int site = i % (n / 2);
        list.append(QJsonObject{{"host", QStringLiteral("h%1.site%2.com").arg(i / (n / 2)).arg(site)},
                                {"addr", QStringLiteral("203.0.%1.%2").arg(i / 256).arg(i % 256)},
                                {"port", 443},
                                {"network", "tcp"},
                                {"route", i % 3 ? "direct" : ""},
                                {"last", QStringLiteral("2025-01-02T%1:%2:00Z")
                                             .arg(i / 60 % 24, 2, 10, QLatin1Char('0'))
                                             .arg(i % 60, 2, 10, QLatin1Char('0'))},
                                {"count", 1 + (bumped.contains(i) ? 1 : 0)},
                                {"up", 100 + i},
                                {"down", 2000 + i}});
    }
    return QJsonDocument(QJsonObject{{"visits", list}}).toJson(QJsonDocument::Compact);
}

QJsonObject connectionJson(int i, qint64 down)
{
    return QJsonObject{{"network", "tcp"},
                       {"host", QStringLiteral("host%1.example.com").arg(i)},
                       {"addr", QStringLiteral("198.51.%1.%2").arg(i / 256).arg(i % 256)},
                       {"port", 443},
                       {"route", i % 2 ? "direct" : ""},
                       {"up", 10},
                       {"down", down}};
}

// Holds a worker (by default the list worker) until released, so that the jobs given to
// it meanwhile wait in order: what is worked out aside is still pending however fast the
// machine is.
class HeldWorker
{
public:
    explicit HeldWorker(void (*post)(std::function<void()>) = &QuibListFeed::detail::post)
    {
        post([go = m_go] { go->acquire(); });
    }
    ~HeldWorker() { release(); }
    void release()
    {
        if (!std::exchange(m_released, true))
            m_go->release();
    }

private:
    std::shared_ptr<QSemaphore> m_go = std::make_shared<QSemaphore>();
    bool m_released = false;
};

// `n` sites, the ones numbered in `renamed` with a new name.
QStringList splitSites(int n, const QList<int>& renamed = {})
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out.append(QStringLiteral("site%1.example.ru").arg(i) +
                   (renamed.contains(i) ? QStringLiteral(".new") : QString()));
    return out;
}

QByteArray connectionsBody(const QJsonArray& list)
{
    return QJsonDocument(QJsonObject{{"connections", list}}).toJson(QJsonDocument::Compact);
}

} // namespace

class TestTrafficModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void journalFollowsTheLatestState()
    {
        JournalModel model(false);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto expected = [&] {
            return JournalModel::rowsOf(model.index(), model.query(), model.open());
        };
        const QByteArray first = journalBody(1000);
        QVERIFY(first.size() >= QuibListFeed::asideFrom); // read and regrouped aside
        QCoro::waitFor(model.take(first));
        QCOMPARE(model.rowCount(), 500);
        QVERIFY(model.rows() == expected());

        // Keystrokes faster than the rows are made: only the last query's rows are shown.
        {
            HeldWorker held(&JournalModel::postToRegrouping);
            model.setQuery(QStringLiteral("h1"));
            QVERIFY(model.busy());
            model.setQuery(QStringLiteral("h1.site12"));
        }
        QTRY_VERIFY(!model.busy());
        QVERIFY(model.rows() == expected());
        QVERIFY(model.rowCount() > 0);
        for (const JournalRow& r : model.rows())
            QVERIFY2(r.site.startsWith(QStringLiteral("site12")), qPrintable(r.site));

        // A group opened, then a reply with changed counters read while the rows for the
        // tap wait: those are shown first, so the reply's steps were made against rows
        // that are gone by the time it is applied.
        model.setQuery(QString());
        QTRY_VERIFY(!model.busy());
        const QString site = model.index().groups.at(7).site;
        {
            HeldWorker tapping(&JournalModel::postToRegrouping);
            HeldWorker reading;
            model.toggle(site);
            QVERIFY(model.busy());
            QCoro::Task<> read = model.take(journalBody(1000, {7, 507, 300}));
            tapping.release();
            QTRY_VERIFY(!model.busy());
            reading.release();
            QCoro::waitFor(std::move(read));
        }
        QTRY_VERIFY(!model.busy());
        QVERIFY(model.rows() == expected());
        QVERIFY(model.open().contains(site));

        // A row that stays keeps its identity through a change elsewhere.
        const int row = 42;
        const QPersistentModelIndex kept(model.QAbstractListModel::index(row));
        const QString key = kept.data(QuibList::keyRole).toString();
        const int updates = model.rowUpdates();
        QCoro::waitFor(model.take(journalBody(1000, {7, 507, 300, 999})));
        QTRY_VERIFY(!model.busy());
        QVERIFY(model.rows() == expected());
        QVERIFY(kept.isValid());
        QCOMPARE(kept.data(QuibList::keyRole).toString(), key);
        QCOMPARE(model.rowUpdates(), updates + 1); // the one site whose total moved
    }

    // A reply is read in the visits it does not share with the reply before, and ends as
    // the same visits, sites and rows as a reply read whole; a reply of another shape is
    // read whole, and a broken one changes nothing.
    void journalReadsWhatChanged_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<bool>("ok");
        const QByteArray base = journalBody(1000);
        const QByteArray small = journalBody(40);
        const auto visitsOf = [](const QByteArray& body) {
            return QJsonDocument::fromJson(body).object().value("visits").toArray();
        };
        const auto bodyOf = [](const QJsonArray& list, const QJsonObject& more = {}) {
            QJsonObject o = more;
            o.insert("visits", list);
            return QJsonDocument(o).toJson(QJsonDocument::Compact);
        };
        QJsonArray moved = visitsOf(small);
        moved.removeAt(3);
        moved.prepend(moved.takeAt(10));
        moved.append(moved.at(5)); // a visit written twice
        QJsonArray odd = visitsOf(small);
        QJsonObject tricky = odd.at(2).toObject();
        tricky.insert("host", QStringLiteral("A]b\"}{c\\,[.example.com"));
        odd.replace(2, tricky);

        QTest::newRow("long, a few changed") << base << journalBody(1000, {7, 507, 300}) << true;
        QTest::newRow("removed, moved, repeated") << small << bodyOf(moved) << true;
        QTest::newRow("brackets and quotes in a text") << small << bodyOf(odd) << true;
        QTest::newRow("laid out with spaces")
            << small << QJsonDocument::fromJson(journalBody(40, {1})).toJson(QJsonDocument::Indented) << true;
        QTest::newRow("another member") << small << bodyOf(visitsOf(small), {{"total", 40}}) << true;
        QTest::newRow("no visits") << small << QByteArray(R"({"visits":null})") << true;
        QTest::newRow("empty") << small << QByteArray(R"({ "visits" : [ ] })") << true;
        QTest::newRow("cut short") << small << small.left(small.size() - 2) << false;
        QTest::newRow("a broken visit")
            << small << QByteArray(small).replace(R"("port":443)", R"("port":"x")") << false;
        QTest::newRow("trailing text") << small << small + "x" << false;
    }
    void journalReadsWhatChanged()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(bool, ok);
        JournalModel model(false);
        QCoro::waitFor(model.take(first));
        model.toggle(model.index().groups.at(1).site);
        QTRY_VERIFY(!model.busy());
        const JournalIndex before = model.index();
        QCoro::waitFor(model.take(second));
        QTRY_VERIFY(!model.busy());
        QCOMPARE(model.failed(), !ok);
        if (!ok) {
            QVERIFY(model.visits() == before.visits);
            return;
        }
        const QList<SiteVisit> whole = decodeHistory(second).visits.value_or(QList<SiteVisit>{});
        QVERIFY(model.visits() == whole);
        QCOMPARE(model.index().keys, SiteGrouping::siteKeys(whole, L(QStringLiteral("Без имени"))));
        QVERIFY(model.rows() == JournalModel::rowsOf(JournalIndex::of(whole, L(QStringLiteral("Без имени"))),
                                                     model.query(), model.open()));
    }

    // Long lists are compared aside: the rows end as the latest list given, whatever was
    // still being worked out when it came, and rows that stay keep their identity.
    // A host from the service is shown and read without its control characters and direction
    // overrides, which would turn the rest of the row around; a plain one is left as it is.
    void hostsShownDisplayable_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("example.com") << QStringLiteral("example.com");
        QTest::newRow("override") << QStringLiteral("moc.\u202Eexample") << QStringLiteral("moc.example");
        QTest::newRow("tab and bell") << QStringLiteral("a\tb\u0007c") << QStringLiteral("a bc");
        QTest::newRow("right-to-left") << QStringLiteral("مثال.شبكة") << QStringLiteral("مثال.شبكة");
    }
    void hostsShownDisplayable()
    {
        QFETCH(QString, host);
        QFETCH(QString, shown);
        ActiveConn conn;
        conn.host = host;
        QCOMPARE(ConnectionsModel::title(conn), shown);
        JournalRow visit;
        visit.kind = JournalRow::Kind::visit;
        visit.visit.host = host;
        QCOMPARE(JournalModel::rowTitle(visit), shown);
        JournalRow site;
        site.site = host;
        QCOMPARE(JournalModel::rowTitle(site), shown);
    }

    void splitEntriesFollowTheLatestList_data()
    {
        QTest::addColumn<QStringList>("latest");
        const int n = int(SplitEntriesModel::asideFrom) + 500;
        // The list shown: taken at once, and the longer one worked out before it must not land.
        QTest::newRow("back to the rows shown") << splitSites(n);
        QTest::newRow("a short list") << splitSites(3);
        QTest::newRow("another long list") << splitSites(n + 10, {1, 700});
    }
    void splitEntriesFollowTheLatestList()
    {
        QFETCH(QStringList, latest);
        SplitEntriesModel model(false);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const int n = int(SplitEntriesModel::asideFrom) + 500;
        const QStringList addresses{QStringLiteral("10.0.0.0/8")};
        model.set(splitSites(n), addresses);
        QTRY_VERIFY(!model.busy());
        QCOMPARE(model.texts(), splitSites(n) + addresses);
        const QPersistentModelIndex kept(model.index(n - 1));
        const int updates = model.rowUpdates();

        {
            HeldWorker held;
            QStringList removed = splitSites(n, {5});
            removed.removeAt(n / 2);
            model.set(removed, addresses);
            QVERIFY(model.busy());
            model.set(latest, addresses);
        }
        QTRY_VERIFY(!model.busy());
        QCOMPARE(model.texts(), latest + addresses);
        if (latest.size() > 3) {
            QVERIFY(kept.isValid());
            QCOMPARE(kept.data(Qt::DisplayRole).toString(), latest.at(n - 1));
        }
        if (latest == splitSites(n))
            QCOMPARE(model.rowUpdates(), updates);
    }

    void connectionsFollowTheReply_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("changed");
        QTest::newRow("same length, rows changed in the middle") << 1000 << QList<int>{10, 11, 500};
        QTest::newRow("grows") << 1100 << QList<int>{3};
        QTest::newRow("shrinks") << 900 << QList<int>{899};
        QTest::newRow("shrinks a lot, nothing else") << 5 << QList<int>{};
    }
    void connectionsFollowTheReply()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, changed);
        ConnectionsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QJsonArray list;
        for (int i = 0; i < 1000; ++i)
            list.append(connectionJson(i, 100));
        QVERIFY(connectionsBody(list).size() >= QuibListFeed::asideFrom);
        QCoro::waitFor(model.take(connectionsBody(list)));
        QCOMPARE(model.rowCount(), 1000);
        const int updates = model.rowUpdates();

        QJsonArray next;
        for (int i = 0; i < rows; ++i)
            next.append(connectionJson(i, changed.contains(i) ? 4096 : 100));
        QCoro::waitFor(model.take(connectionsBody(next)));
        QCOMPARE(model.rowCount(), rows);
        const QList<ActiveConn> want = *decodeConnections(connectionsBody(next)).connections;
        for (int i = 0; i < rows; ++i)
            QVERIFY2(model.at(i) == want.at(i), qPrintable(QString::number(i)));
        const int changedBefore =
            int(std::count_if(changed.begin(), changed.end(), [](int i) { return i < 1000; }));
        QCOMPARE(model.rowUpdates(), updates + changedBefore + std::max(0, rows - 1000));
    }
};

QUIB_TEST_MAIN(TestTrafficModels)
#include "tst_trafficmodels.moc"
