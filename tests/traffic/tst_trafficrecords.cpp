// The traffic records and their strict decoding, the time-stamp rule, the route classes,
// the site grouping with its summary line, and the split entries.

#include "common/testmain.h"
#include "core/jsoncodec.h"
#include "core/splitrecords.h"
#include "design/controls/quibtheme.h"
#include "design/controls/systemcolors.h"
#include "traffic/connectionsmodel.h"
#include "traffic/journalmodel.h"
#include "traffic/sitegrouping.h"
#include "traffic/sitejournal.h"
#include "traffic/sitejournalview.h"
#include "traffic/splitview.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {
// Size texts put this character between the number and its unit, so the expected strings below are
// joined with it; with an ordinary space in its place the comparisons would fail.
const QChar nbsp(0x00A0);

// Times in these tests differ only in hour, minute and second; the date is fixed at 2 January
// 2025, in UTC and with zero milliseconds.
QDateTime utc(int h, int m, int s)
{
    return QDateTime(QDate(2025, 1, 2), QTime(h, m, s), Qt::UTC);
}

// The defaults make a tunnel visit without a time that counts as one connection and no bytes, so a
// test names only what it is about. Passing {} for `last` means no time, not an invalid date.
SiteVisit visit(const QString& host, const QString& addr = QStringLiteral("1.2.3.4"), qint64 port = 443,
                const QString& route = QString(), std::optional<QDateTime> last = std::nullopt,
                qint64 count = 1, qint64 up = 0, qint64 down = 0)
{
    SiteVisit v;
    v.host = host;
    v.addr = addr;
    v.port = port;
    v.route = route;
    v.last = last;
    v.count = count;
    v.up = up;
    v.down = down;
    return v;
}

// Keeps the order of the groups, so comparing the result checks how the groups are sorted as well
// as which ones there are.
QStringList sites(const QList<SiteGrouping::SiteGroup>& groups)
{
    QStringList out;
    for (const auto& g : groups)
        out.append(g.site);
    return out;
}
} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills a table for the
// test of the same name, which then runs once per row, so the column names and types there must
// match the QFETCH lines.
class TestTrafficRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rfc3339Rule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: none
        const QDateTime at = utc(3, 4, 5);
        QTest::newRow("zulu") << "2025-01-02T03:04:05Z" << at;
        // The fraction is dropped, not kept as 123 ms: the expected moment has no milliseconds,
        // and the test compares down to the millisecond.
        QTest::newRow("fraction") << "2025-01-02T03:04:05.123456Z" << at;
        // 06:04:05 at three hours ahead of UTC is 03:04:05 UTC.
        QTest::newRow("offset") << "2025-01-02T06:04:05+03:00" << at;
        // The offset carries the time over midnight: 22:04:05 on 1 January, five hours behind UTC,
        // is 03:04:05 on 2 January.
        QTest::newRow("fraction and offset") << "2025-01-01T22:04:05.5-05:00" << at;
        // A dot with no digits after it is still taken as a fraction, and dropped like one.
        QTest::newRow("bare dot") << "2025-01-02T03:04:05.Z" << at;
        // The separator must be a T and the zone must be written out. A text that breaks either
        // rule gives no time at all; it is not read as local time.
        QTest::newRow("space for T") << "2025-01-02 03:04:05Z" << QDateTime();
        QTest::newRow("no T, no zone") << "2025-01-02 03:04:05" << QDateTime();
        QTest::newRow("no zone") << "2025-01-02T03:04:05" << QDateTime();
        QTest::newRow("offset without colon") << "2025-01-02T06:04:05+0300" << QDateTime();
        QTest::newRow("word") << "yesterday" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
        // The shape is right but February has no 30th day, so matching the pattern alone is not
        // enough.
        QTest::newRow("no such day") << "2025-02-30T03:04:05Z" << QDateTime();
    }
    void rfc3339Rule()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto got = rfc3339(text);
        // An invalid expected date stands for "no value", so this line settles accept or reject
        // before the moments are compared.
        QCOMPARE(got.has_value(), expected.isValid());
        if (got)
            QCOMPARE(got->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
        QVERIFY(!rfc3339(std::nullopt));
    }

    void connectionsDecode()
    {
        // A missing list and a null one both come out as absent, which a caller can tell from a
        // list that is present but empty.
        QVERIFY(!decodeConnections("{}").connections);
        QVERIFY(!decodeConnections(R"({"connections":null})").connections);
        const auto body =
            decodeConnections(R"({"connections":[{},{"host":"Mail.Example.COM","port":null,"up":5}]})");
        QCOMPARE(body.connections->size(), 2);
        // Members left out of a connection are not an error: an empty object equals a default
        // record.
        QCOMPARE(body.connections->at(0), ActiveConn{});
        QCOMPARE(ConnectionsModel::routeLabel(body.connections->at(0).route),
                 QStringLiteral("Через туннель"));
        // A connection keeps the case of its host.
        QCOMPARE(body.connections->at(1).host, QStringLiteral("Mail.Example.COM"));
        // A null number reads as its default, the same as a missing one; only a value of another
        // type fails the reply.
        QCOMPARE(body.connections->at(1).port, 0);
        QCOMPARE(body.connections->at(1).up, 5);
    }

    // One wrongly typed value anywhere fails the whole reply.
    void wrongTypeFailsReply_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Picks the decoder: true sends the body to decodeHistory, false to decodeConnections.
        QTest::addColumn<bool>("history");
        // The first connection is valid and only the second is wrong, so a decoder that kept the
        // good entries and skipped the bad one would fail here.
        QTest::newRow("port as text") << QByteArray(R"({"connections":[{},{"port":"443"}]})") << false;
        QTest::newRow("fractional bytes") << QByteArray(R"({"connections":[{"up":1.5}]})") << false;
        QTest::newRow("host as number") << QByteArray(R"({"connections":[{"host":7}]})") << false;
        QTest::newRow("list as object") << QByteArray(R"({"connections":{}})") << false;
        // A time given as a number is a wrong type and fails the reply, while a text that is not a
        // proper time only leaves the field empty, as historyDecode shows.
        QTest::newRow("last as number")
            << QByteArray(R"({"visits":[{"host":"a"},{"last":1735787045}]})") << true;
        QTest::newRow("count as bool") << QByteArray(R"({"visits":[{"count":true}]})") << true;
        QTest::newRow("visit as text") << QByteArray(R"({"visits":["a"]})") << true;
        // A body that is not JSON raises the same DecodeError as a wrong type, so callers have one
        // failure to handle.
        QTest::newRow("not JSON") << QByteArray("<html>") << true;
    }
    void wrongTypeFailsReply()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, history);
        if (history)
            QVERIFY_THROWS_EXCEPTION(DecodeError, decodeHistory(body));
        else
            QVERIFY_THROWS_EXCEPTION(DecodeError, decodeConnections(body));
    }

    void historyDecode()
    {
        QVERIFY(!decodeHistory("{}").visits);
        // One body covers several rules: the host is lower-cased but the address is not, an empty
        // `first` gives no time, the fraction of `last` is dropped, and an unknown member such as
        // `extra` is ignored.
        const auto body = decodeHistory(R"({"visits":[{"host":"Mail.Example.COM","addr":"2001:DB8::1",
            "first":"","last":"2025-01-02T03:04:05.123Z","count":3,"network":"udp","extra":{"x":1}},
            {"last":"2025-01-02 03:04:05"}]})");
        const QList<SiteVisit> v = *body.visits;
        QCOMPARE(v.size(), 2);
        QCOMPARE(v.at(0).host, QStringLiteral("mail.example.com"));
        QCOMPARE(v.at(0).addr, QStringLiteral("2001:DB8::1"));
        QVERIFY(!v.at(0).first);
        QCOMPARE(v.at(0).last->toMSecsSinceEpoch(), utc(3, 4, 5).toMSecsSinceEpoch());
        QCOMPARE(v.at(0).count, 3);
        // The space in place of the T makes this text no valid time, so the field is left empty
        // and the visit itself is kept.
        QVERIFY(!v.at(1).last);
        QCOMPARE(v.at(1).host, QString());
    }

    void routeClasses_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("connections");
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QColor>("color");
        // The expected colours are read from the shared palette, not written out, so the table
        // holds the link between a route and its palette role and not particular shades.
        const QuibPalette& p = QuibTheme::shared().palette();
        QTest::newRow("direct") << "direct"
                                << "Напрямую"
                                << "Напрямую" << p.hint;
        QTest::newRow("ai") << "ai"
                            << "Нейросети"
                            << "Нейросети" << SystemColors::teal();
        // The same route has two names: the connections list says "Через туннель", the journal the
        // shorter "Туннель".
        QTest::newRow("empty") << ""
                               << "Через туннель"
                               << "Туннель" << p.brand;
        // Tags are compared with their case. Only the exact lower-case "direct" and "ai" have a
        // class of their own; other spellings count as the tunnel.
        QTest::newRow("DIRECT") << "DIRECT"
                                << "Через туннель"
                                << "Туннель" << p.brand;
        QTest::newRow("Direct") << "Direct"
                                << "Через туннель"
                                << "Туннель" << p.brand;
        QTest::newRow("AI") << "AI"
                            << "Через туннель"
                            << "Туннель" << p.brand;
    }
    void routeClasses()
    {
        QFETCH(QString, tag);
        QFETCH(QString, connections);
        QFETCH(QString, journal);
        QFETCH(QColor, color);
        QCOMPARE(ConnectionsModel::routeLabel(tag), connections);
        QCOMPARE(SiteJournalView::routeLabel(tag), journal);
        QCOMPARE(SiteJournalView::routeColor(tag), color);
        // No route is not the same as an empty one: an empty tag means the tunnel and gets the
        // brand colour, while nullopt gets the plain text colour, as a group of mixed routes does
        // in summaryLine.
        QCOMPARE(SiteJournalView::routeColor(std::nullopt), QuibTheme::shared().palette().text);
    }

    void connectionRowTexts()
    {
        ActiveConn c;
        c.addr = QStringLiteral("203.0.113.5");
        c.port = 443;
        c.up = 1200;
        // Without a host the address becomes the title, and the detail then starts at the port so
        // that the address is not shown twice.
        QCOMPARE(ConnectionsModel::title(c), QStringLiteral("203.0.113.5"));
        // 1200 bytes are 1200 / 1024 = 1.17, shown as 1,2 КБ: units step by 1024, and one decimal
        // is kept after a comma.
        QCOMPARE(ConnectionsModel::detail(c), QStringLiteral(":443 · ↑ 1,2") + nbsp + "КБ ↓ 0" + nbsp + "Б");
        c.host = QStringLiteral("example.com");
        c.network = QStringLiteral("UDP");
        QCOMPARE(ConnectionsModel::title(c), QStringLiteral("example.com"));
        // Only the exact lower-case "udp" is named in the detail, where it is written in capitals;
        // "UDP" from the service is not recognised and adds nothing.
        QVERIFY(!ConnectionsModel::detail(c).contains(QStringLiteral("UDP")));
        c.network = QStringLiteral("udp");
        QVERIFY(ConnectionsModel::detail(c).startsWith(QStringLiteral("203.0.113.5:443 · UDP · ↑ ")));
    }

    void siteOfHost_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("site");
        QTest::newRow("subdomain") << "mail.example.com"
                                   << "example.com";
        QTest::newRow("trailing dot, capitals") << "Example.COM."
                                                << "example.com";
        // A site is normally the last two labels. Here those are "co.uk", which is in the table of
        // second-level suffixes, so one more label is taken.
        QTest::newRow("second level") << "news.bbc.co.uk"
                                      << "bbc.co.uk";
        QTest::newRow("deep second level") << "a.b.shop.msk.ru"
                                           << "shop.msk.ru";
        // With no third label to add, the suffix itself is the site.
        QTest::newRow("suffix alone") << "co.uk"
                                      << "co.uk";
        QTest::newRow("one label") << "localhost"
                                   << "localhost";
        QTest::newRow("IPv4") << "192.168.1.10"
                              << "1.10";
        // The text has no dots, so it is a single label and is returned whole.
        QTest::newRow("IPv6") << "2001:db8::1"
                              << "2001:db8::1";
        QTest::newRow("leading dot") << ".example.com"
                                     << "example.com";
        // Empty labels are thrown away before the last two are taken; this is also why a leading
        // or trailing dot makes no difference.
        QTest::newRow("empty labels") << "a..example.com"
                                      << "example.com";
        // "co.nz" is not in the table, so the plain two-label rule applies and "example" is cut
        // off.
        QTest::newRow("not in the table") << "www.example.co.nz"
                                          << "co.nz";
        QTest::newRow("all fourteen: com.cn") << "x.y.com.cn"
                                              << "y.com.cn";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("dots only") << "..."
                                   << "";
    }
    void siteOfHost()
    {
        QFETCH(QString, host);
        QFETCH(QString, site);
        QCOMPARE(SiteJournalView::site(visit(host)), site);
        // Fixes the size of the suffix table, so adding or removing an entry means changing this
        // number too, and possibly the rows above.
        QCOMPARE(SiteGrouping::secondLevels().size(), 14);
    }

    void groupingAndFilter()
    {
        // The visits are deliberately not in time order, and the mail visit comes before the later
        // shop visit of the same site; this shows whether a group is placed by its newest visit or
        // by its first.
        const QList<SiteVisit> visits{
            visit("mail.example.com", "93.184.216.34", 443, "direct", utc(1, 0, 0)),
            visit("", "203.0.113.9", 53, "", utc(2, 0, 0)),
            visit("shop.example.com", "93.184.216.35", 443, "ai", utc(3, 0, 0)),
            visit("example.com", "2001:DB8::1", 80, "", std::nullopt),
            visit("timeless.org", "198.51.100.1"),
            visit("news.bbc.co.uk", "203.0.113.20", 443, "", utc(0, 30, 0)),
        };
        const auto all = SiteGrouping::groups(visits, QString());
        // Groups go by their newest visit: 3:00, 2:00, 0:30, then the one without a time. Placed
        // by its first visit, 1:00, example.com would have come after the unnamed group. The visit
        // with an empty host goes under "Без имени".
        QCOMPARE(sites(all), (QStringList{"example.com", "Без имени", "bbc.co.uk", "timeless.org"}));
        QCOMPARE(all.at(0).visits.size(), 3);
        // Visits keep the service's order in a group; an open group lists newest first.
        QCOMPARE(all.at(0).visits.at(0).host, QStringLiteral("mail.example.com"));
        const auto ordered = SiteGrouping::orderedVisits(all.at(0).visits);
        QCOMPARE(ordered.at(0).host, QStringLiteral("shop.example.com"));
        QCOMPARE(ordered.at(2).host, QStringLiteral("example.com"));
        // Routes are listed once each, in the order the visits came from the service, not in the
        // newest-first order of an open group.
        QCOMPARE(all.at(0).routes(), (QStringList{"direct", "ai", ""}));

        // Spaces and tabs around the query are trimmed and its case is ignored, so this searches
        // for "example".
        QCOMPARE(sites(SiteGrouping::groups(visits, QStringLiteral("  EXAMPLE\t"))),
                 QStringList{"example.com"});
        QCOMPARE(sites(SiteGrouping::groups(visits, QStringLiteral("203.0.113"))),
                 (QStringList{"Без имени", "bbc.co.uk"}));
        // The query is lower-cased; addresses are not.
        QVERIFY(SiteGrouping::groups(visits, QStringLiteral("DB8")).isEmpty());
        QCOMPARE(SiteGrouping::groups(visits, QStringLiteral("2001:")).size(), 1);
        // Line breaks are not trimmed.
        QVERIFY(SiteGrouping::groups(visits, QStringLiteral("example\n")).isEmpty());
    }

    // The journal's rows group, order, open and sum exactly as the grouping rules say,
    // with the sites worked out once per reply.
    void journalRowsFollowGrouping_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("open");
        QTest::newRow("all, closed") << QString() << QStringList{};
        QTest::newRow("all, one open") << QString() << QStringList{"example.com"};
        QTest::newRow("a query opens every group") << QStringLiteral(" EXAMPLE ") << QStringList{};
        // The open set makes no difference while searching: the unnamed group is expanded as well,
        // although only bbc.co.uk is listed as open.
        QTest::newRow("an address narrows groups") << QStringLiteral("203.0.113") << QStringList{"bbc.co.uk"};
        QTest::newRow("nothing matches") << QStringLiteral("nothing") << QStringList{};
    }
    // Builds the expected rows the slow way, from the SiteGrouping functions, and compares them
    // with what the model makes through its index. A change to the grouping rules must reach both
    // paths, or the rows here stop matching.
    void journalRowsFollowGrouping()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, open);
        // The two BBC visits have the same time, so their order rests on how ties are broken;
        // rowsOf must break them as orderedVisits does.
        const QList<SiteVisit> visits{
            visit("mail.example.com", "93.184.216.34", 443, "direct", utc(1, 0, 0), 3, 10, 20),
            visit("", "203.0.113.9", 53, "", utc(2, 0, 0)),
            visit("shop.example.com", "93.184.216.35", 443, "ai", utc(3, 0, 0), 2, 5, 5),
            visit("example.com", "2001:DB8::1", 80, "", std::nullopt),
            visit("timeless.org", "198.51.100.1"),
            visit("news.bbc.co.uk", "203.0.113.20", 443, "", utc(0, 30, 0)),
            visit("cdn.bbc.co.uk", "203.0.113.21", 443, "", utc(0, 30, 0)),
        };
        const QSet<QString> opened(open.begin(), open.end());
        const QList<JournalRow> rows =
            JournalModel::rowsOf(JournalIndex::of(visits, QStringLiteral("Без имени")), query, opened);
        // The query is normalised first, so one made only of spaces does not count as a search and
        // does not open the groups.
        const bool searching = !SiteGrouping::normalizedQuery(query).isEmpty();
        QList<JournalRow> expected;
        for (const auto& g : SiteGrouping::groups(visits, query)) {
            const bool expanded = searching || opened.contains(g.site);
            JournalRow site;
            site.id = site.site = g.site;
            site.expanded = expanded;
            site.firstGroup = expected.isEmpty();
            // A closed group ends at its own row; in an open one the mark moves to the last visit.
            site.lastInGroup = !expanded;
            // Sums over the visits of the group: with all of example.com shown, 3 + 2 + 1 = 6
            // connections and 10 + 20 + 5 + 5 = 40 bytes.
            site.connections = g.connections();
            site.bytes = g.bytes();
            site.visitCount = g.visits.size();
            site.routes = g.routes();
            expected.append(site);
            if (!expanded)
                continue;
            const QList<SiteVisit> ordered = SiteGrouping::orderedVisits(g.visits);
            for (qsizetype i = 0; i < ordered.size(); ++i) {
                JournalRow v;
                v.kind = JournalRow::Kind::visit;
                // A visit is identified by its site and its place in the newest-first order, for
                // example "example.com", a line break and 0. Two visits with equal fields
                // therefore still have different ids.
                v.id = g.site + u'\n' + QString::number(i);
                v.site = g.site;
                v.visit = ordered.at(i);
                v.lastInGroup = i + 1 == ordered.size();
                expected.append(v);
            }
        }
        // Comes before the loop because it ends the test on a mismatch; otherwise `expected` could
        // be read past its end.
        QCOMPARE(rows.size(), expected.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            QVERIFY2(rows.at(i) == expected.at(i), qPrintable(expected.at(i).id));
    }

    // Russian has three forms. A number ending in 1 takes the first and one ending in 2 to 4 the
    // second, except when the last two digits are 11 to 14; those and the rest take the third. So
    // 21 goes with 1, but 111 goes with 11.
    void russianPlural_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("address");
        QTest::newRow("0") << qint64(0) << "соединений"
                           << "адресов";
        QTest::newRow("1") << qint64(1) << "соединение"
                           << "адрес";
        QTest::newRow("2") << qint64(2) << "соединения"
                           << "адреса";
        QTest::newRow("4") << qint64(4) << "соединения"
                           << "адреса";
        QTest::newRow("5") << qint64(5) << "соединений"
                           << "адресов";
        QTest::newRow("11") << qint64(11) << "соединений"
                            << "адресов";
        QTest::newRow("12") << qint64(12) << "соединений"
                            << "адресов";
        QTest::newRow("14") << qint64(14) << "соединений"
                            << "адресов";
        QTest::newRow("21") << qint64(21) << "соединение"
                            << "адрес";
        QTest::newRow("22") << qint64(22) << "соединения"
                            << "адреса";
        QTest::newRow("111") << qint64(111) << "соединений"
                             << "адресов";
        QTest::newRow("1001") << qint64(1001) << "соединение"
                              << "адрес";
        QTest::newRow("112") << qint64(112) << "соединений"
                             << "адресов";
        QTest::newRow("1002") << qint64(1002) << "соединения"
                              << "адреса";
    }
    void russianPlural()
    {
        QFETCH(qint64, n);
        QFETCH(QString, connection);
        QFETCH(QString, address);
        QCOMPARE(SiteGrouping::connectionNoun(n, false), connection);
        QCOMPARE(SiteGrouping::addressNoun(n, false), address);
    }

    void englishNouns()
    {
        QCOMPARE(SiteGrouping::connectionNoun(1, true), QStringLiteral("connection"));
        QCOMPARE(SiteGrouping::connectionNoun(2, true), QStringLiteral("connections"));
        QCOMPARE(SiteGrouping::connectionNoun(0, true), QStringLiteral("connections"));
        // English uses the singular for exactly 1, so 21 is plural here although Russian treats it
        // like 1.
        QCOMPARE(SiteGrouping::connectionNoun(21, true), QStringLiteral("connections"));
        QCOMPARE(SiteGrouping::addressNoun(3, true), QStringLiteral("addresses"));
    }

    void summaryLine()
    {
        using SiteGrouping::SiteGroup;
        // 1000 + 536 bytes make 1536, which is exactly 1,5 КБ. With a single visit the line has no
        // address part.
        const SiteGroup one{"example.com",
                            {visit("example.com", "1.1.1.1", 443, "direct", {}, 21, 1000, 536)}};
        const auto s = SiteGrouping::summary(one, false);
        QCOMPARE(s.text(), QStringLiteral("21 соединение · 1,5") + nbsp + QStringLiteral("КБ · Напрямую"));
        QCOMPARE(s.routeColor(), QuibTheme::shared().palette().hint);

        // Both visits have the same IP and differ in port and route. They count as two addresses,
        // and the differing routes turn the route name into "Разные" with the plain text colour.
        const SiteGroup two{"example.com",
                            {visit("example.com", "1.1.1.1", 443, "direct", {}, 1),
                             visit("example.com", "1.1.1.1", 80, "ai", {}, 2)}};
        const auto mixed = SiteGrouping::summary(two, false);
        QCOMPARE(mixed.text(),
                 QStringLiteral("3 соединения · 0") + nbsp + QStringLiteral("Б · Разные · 2 адреса"));
        QCOMPARE(mixed.routeColor(), QuibTheme::shared().palette().text);
        // The flag changes the nouns and the byte unit; the route name does not depend on it and
        // stays as it was.
        QCOMPARE(SiteGrouping::summary(two, true).text(),
                 QStringLiteral("3 connections · 0") + nbsp + QStringLiteral("B · Разные · 2 addresses"));

        const SiteGroup tunnel{"x.org", {visit("x.org", "1.1.1.1", 443, "", {}, 1)}};
        QCOMPARE(SiteGrouping::summary(tunnel, true).text(),
                 QStringLiteral("1 connection · 0") + nbsp + QStringLiteral("B · Туннель"));
        QCOMPARE(SiteGrouping::summary(tunnel, false).routeColor(), QuibTheme::shared().palette().brand);
    }

    // Sums stop at the 64-bit limit instead of wrapping into negative numbers.
    void sumsSaturate()
    {
        const qint64 max = std::numeric_limits<qint64>::max();
        const SiteGrouping::SiteGroup g{
            "a.b", {visit("a.b", "1", 1, "", {}, max, max, 5), visit("a.b", "2", 1, "", {}, 7, 1, 1)}};
        // The exact sum would be the limit plus 7, which does not fit in 64 bits; the connections
        // overflow by 7 as well.
        QCOMPARE(g.bytes(), max);
        QCOMPARE(g.connections(), max);
        QCOMPARE(saturatingAdd(std::numeric_limits<qint64>::min(), -1), std::numeric_limits<qint64>::min());
        // Field 5, counted from 0, of the tab-separated line is the byte total. Up and down are
        // both at the limit, so their sum stays there: about 2^63 bytes, and 2^63 / 2^40 = 8388608
        // ТБ.
        QCOMPARE(
            SiteJournal::text(QList<SiteVisit>{visit("a.b", "1", 1, "", {}, 1, max, max)}).section(u'\t', 5),
            QStringLiteral("8388608") + nbsp + QStringLiteral("ТБ"));
    }

    void isAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("address");
        // The part after the slash has to be a whole signed 64-bit number, but its range is not
        // checked against the address: 999 and -3 pass. The last two rows are the largest and
        // smallest values that fit.
        for (const char* yes :
             {"10.0.0.0/8", "10.1.2.3", "fe80::/10", "::1", "fd00::1/128", "10.0.0.0/999", "10.0.0.0/+8",
              "10.0.0.0/-3", "10.0.0.0/9223372036854775807", "10.0.0.0/-9223372036854775808"})
            QTest::newRow(yes) << QString::fromLatin1(yes) << true;
        // 9223372036854775808 is one more than a signed 64-bit number can hold, so it is refused,
        // as are a lone sign, a second slash, a space and a fraction. Brackets belong to a host
        // with a port and are not accepted here.
        for (const char* no :
             {"10.0.0.0/", "10.0.0.0/abc", "10.0.0.0/8/9", "/24", "example.com", "[::1]", "10.0.0.0/ 8",
              "10.0.0.0/8.5", "10.0.0.0/9223372036854775808", "10.0.0.0/+", "", "10.0.0", "[::1]:443"})
            QTest::newRow(no) << QString::fromLatin1(no) << false;
        // Put together from pieces because fromLatin1 on a C string stops at the first NUL. The
        // text must be judged whole: a check that stopped at the NUL would see a valid 10.0.0.1.
        QTest::newRow("NUL inside") << QStringLiteral("10.0.0.1") + QChar(0) + QStringLiteral("junk")
                                    << false;
        // The digit is a number in Unicode but not an ASCII one, and only ASCII digits count here,
        // unlike in the port that domain() strips.
        QTest::newRow("Arabic-Indic suffix") << QStringLiteral("10.0.0.0/٨") << false;
    }
    void isAddress()
    {
        QFETCH(QString, text);
        QFETCH(bool, address);
        QCOMPARE(SplitView::isAddress(text), address);
    }

    void domainOf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("domain");
        QTest::newRow("whole address") << "https://user:pw@www.example.com:8443/a/b?q=1#top"
                                       << "example.com";
        QTest::newRow("query before path") << "example.com?x=/y"
                                           << "example.com";
        QTest::newRow("fragment") << "example.com#a/b"
                                  << "example.com";
        QTest::newRow("wildcard, trailing dot") << "*.example.com."
                                                << "example.com";
        QTest::newRow("wildcard then www") << "*.www.example.com"
                                           << "example.com";
        QTest::newRow("www then wildcard") << "www.*.example.com"
                                           << "*.example.com";
        QTest::newRow("www once") << "www.www.example.com"
                                  << "www.example.com";
        QTest::newRow("empty port") << "example.com:"
                                    << "example.com";
        // Only a numeric or empty port is cut off; with letters after the colon the text is kept
        // whole.
        QTest::newRow("word port") << "host:abc"
                                   << "host:abc";
        QTest::newRow("unicode digits port") << "host:٤٤٣"
                                             << "host";
        QTest::newRow("fraction port") << "host:½"
                                       << "host";
        QTest::newRow("dots") << "example.com..."
                              << "example.com";
        QTest::newRow("scheme only") << "https://"
                                     << "";
        // The text is treated as one entry; a list with commas is not split here.
        QTest::newRow("comma kept") << "a.com, b.com"
                                    << "a.com, b.com";
        QTest::newRow("range not a number") << "10.0.0.0/abc"
                                            << "10.0.0.0";
        // The port goes but the brackets stay, and the colons inside them are not taken for a
        // port.
        QTest::newRow("bracketed v6 with port") << "[::1]:443"
                                                << "[::1]";
        QTest::newRow("last at wins") << "a@b@c.com"
                                      << "c.com";
        QTest::newRow("first scheme") << "x://y://z.com"
                                      << "y";
    }
    void domainOf()
    {
        QFETCH(QString, text);
        QFETCH(QString, domain);
        QCOMPARE(SplitView::domain(text), domain);
    }

    void splitStateWire()
    {
        SplitState only;
        only.enabled = true;
        // Fields that were not set are left out of the JSON, so a state can carry one change
        // without saying anything about the others.
        QCOMPARE(QJsonDocument::fromJson(encodeJson(only)).object(), (QJsonObject{{"enabled", true}}));
        SplitState emptied;
        emptied.domains = QStringList{};
        // A list that is set but empty is written as [], which keeps "no domains" apart from
        // "domains not mentioned".
        QCOMPARE(encodeJson(emptied), QByteArray(R"({"domains":[]})"));

        const auto read =
            decodeJson<SplitState>(R"({"domains":null,"cidrs":["10.0.0.0/8"],"russiaDirect":false})");
        QVERIFY(!read.domains);
        QCOMPARE(*read.cidrs, QStringList{"10.0.0.0/8"});
        // A false that was sent stays a value, distinct from a missing member, which would leave
        // the optional empty.
        QCOMPARE(read.russiaDirect, std::optional<bool>(false));
        QVERIFY_THROWS_EXCEPTION(DecodeError, decodeJson<SplitState>(R"({"cidrs":"10.0.0.0/8"})"));
        QVERIFY_THROWS_EXCEPTION(DecodeError, decodeJson<SplitState>(R"({"domains":[1]})"));
        QVERIFY_THROWS_EXCEPTION(DecodeError, decodeJson<SplitState>(R"({"enabled":"true"})"));
        // A null body is only accepted where the caller asks for an optional; decoding it as a
        // plain SplitState throws.
        QVERIFY(!decodeJson<std::optional<SplitState>>("null"));
        QVERIFY_THROWS_EXCEPTION(DecodeError, decodeJson<SplitState>("null"));

        // Lists that were not sent stay absent, and the other members do not make the decoding
        // fail.
        const auto policy = decodeJson<PolicyRules>(R"({"version":3,"userSet":["x"]})");
        QVERIFY(!policy.domains && !policy.cidrs);
    }

    void sortedByCodePoint()
    {
        // U+FF21 sorts before U+1F600 by code point, though not by UTF-16 unit.
        const QString wide = QStringLiteral("\uFF21");
        // In UTF-16 this is a surrogate pair starting with D83D, which is less than FF21, so plain
        // QString comparison would put it before the wide letter.
        const QString emoji = QString::fromUcs4(U"\U0001F600");
        QCOMPARE(SplitEntries::sortedUnique({emoji, wide, "b.com", "a.com", "b.com"}),
                 (QStringList{"a.com", "b.com", wide, emoji}));
    }
};

// The .moc file has to be included after the class because a Q_OBJECT class defined in a .cpp has
// no header for moc's output to include.
QUIB_TEST_MAIN(TestTrafficRecords)
#include "tst_trafficrecords.moc"
