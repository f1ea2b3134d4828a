// The journal with 10,000 visits: the cost of reading a poll, and of filtering and
// grouping (plus refreshing the group views) on each keystroke of a search.
// Run by hand: QT_QPA_PLATFORM=offscreen build/bench/bench_traffic

#include "traffic/journalgroup.h"
#include "traffic/sitegrouping.h"
#include "traffic/trafficrecords.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QWidget>

#include <cstdio>

namespace {

QByteArray journal(int visits)
{
    QRandomGenerator rng(7);
    const char* tlds[] = {"com", "ru", "org", "co.uk", "net", "com.tr", "io"};
    const char* routes[] = {"", "direct", "ai"};
    QJsonArray list;
    for (int i = 0; i < visits; ++i) {
        const int site = int(rng.bounded(900));
        const QString host = QStringLiteral("h%1.site%2.%3").arg(rng.bounded(6)).arg(site).arg(tlds[site % 7]);
        const QString last = QDateTime(QDate(2025, 1, 2), QTime(0, 0), Qt::UTC)
                                 .addSecs(rng.bounded(86400))
                                 .toString(Qt::ISODateWithMs);
        list.append(QJsonObject{{"host", host},
                                {"addr", QStringLiteral("203.0.%1.%2").arg(rng.bounded(256)).arg(rng.bounded(256))},
                                {"port", 443},
                                {"network", "tcp"},
                                {"route", routes[rng.bounded(3)]},
                                {"first", last},
                                {"last", last},
                                {"count", qint64(rng.bounded(50))},
                                {"up", qint64(rng.bounded(1 << 20))},
                                {"down", qint64(rng.bounded(1 << 24))}});
    }
    return QJsonDocument(QJsonObject{{"visits", list}}).toJson(QJsonDocument::Compact);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QByteArray body = journal(10'000);

    QElapsedTimer t;
    t.start();
    const QList<SiteVisit> visits = *decodeHistory(body).visits;
    std::printf("decode a poll of %lld visits: %.1f ms\n", qint64(visits.size()), t.nsecsElapsed() / 1e6);

    // Each keystroke: filter, group, sort, and hand the groups to their views the way the
    // journal does (existing views kept by site; only changed ones take new content).
    QWidget list;
    QHash<QString, JournalGroup*> views;
    const QStringList typed{"", "s", "si", "sit", "site", "site1", "site12", "site1", "site", "", "203.0.1", ""};
    double worst = 0, total = 0;
    for (const QString& query : typed) {
        t.restart();
        const auto groups = SiteGrouping::groups(visits, query);
        const bool searching = !SiteGrouping::normalizedQuery(query).isEmpty();
        QHash<QString, JournalGroup*> keep;
        for (const auto& g : groups) {
            JournalGroup* view = views.take(g.site);
            if (!view)
                view = new JournalGroup(&list);
            view->setGroup(g, searching, false);
            keep.insert(g.site, view);
        }
        qDeleteAll(views);
        views = std::move(keep);
        const double ms = t.nsecsElapsed() / 1e6;
        worst = std::max(worst, ms);
        total += ms;
        std::printf("  query %-10s %4lld groups  %6.1f ms\n", qPrintable('"' + query + '"'), qint64(groups.size()), ms);
    }
    std::printf("keystroke: worst %.1f ms, mean %.1f ms (budget 50 ms)\n", worst, total / typed.size());

    // A poll whose reply did not change is compared and dropped.
    t.restart();
    const bool same = *decodeHistory(body).visits == visits;
    std::printf("unchanged poll (decode + compare): %.1f ms, same=%d\n", t.nsecsElapsed() / 1e6, int(same));
    return worst < 50 ? 0 : 1;
}
