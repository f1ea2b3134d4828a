// The journal with 10,000 visits: the cost of reading a poll, and of filtering and
// grouping (plus refreshing the group views) on each keystroke of a search.
// Run by hand: QT_QPA_PLATFORM=offscreen build/bench/bench_traffic

#include "traffic/journalgroup.h"
#include "traffic/sitegrouping.h"
#include "core/trafficrecords.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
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
        const QString host =
            QStringLiteral("h%1.site%2.%3").arg(rng.bounded(6)).arg(site).arg(tlds[site % 7]);
        const QString last = QDateTime(QDate(2025, 1, 2), QTime(0, 0), Qt::UTC)
                                 .addSecs(rng.bounded(86400))
                                 .toString(Qt::ISODateWithMs);
        list.append(
            QJsonObject{{"host", host},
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
    // journal does (existing views kept by site; only changed ones take new content). The
    // machine may be shared: every step runs five times and the fastest run counts.
    QWidget list;
    QHash<QString, JournalGroup*> views;
    const auto apply = [&](const QList<SiteGrouping::SiteGroup>& groups, bool searching) {
        QSet<JournalGroup*> listed;
        for (const auto& g : groups) {
            JournalGroup*& view = views[g.site];
            if (!view)
                view = new JournalGroup(&list);
            view->setGroup(g, searching, false);
            view->show();
            listed.insert(view);
        }
        for (JournalGroup* view : std::as_const(views))
            if (!listed.contains(view))
                view->hide();
        return listed.size();
    };
    apply(SiteGrouping::groups(visits, QString()), false); // the first drawing builds the views
    const QStringList typed{"s", "si", "sit", "site", "site1", "site12", "site1", "site", "", "203.0.1", ""};
    double worst = 0, total = 0;
    QString previous;
    for (const QString& query : typed) {
        double group = 1e9, keystroke = 1e9;
        qsizetype shown = 0;
        for (int run = 0; run < 5; ++run) {
            // Start each run from the view state of the previous query.
            apply(SiteGrouping::groups(visits, previous), !SiteGrouping::normalizedQuery(previous).isEmpty());
            t.restart();
            const auto groups = SiteGrouping::groups(visits, query);
            group = std::min(group, t.nsecsElapsed() / 1e6);
            shown = apply(groups, !SiteGrouping::normalizedQuery(query).isEmpty());
            keystroke = std::min(keystroke, t.nsecsElapsed() / 1e6);
        }
        previous = query;
        worst = std::max(worst, keystroke);
        total += keystroke;
        std::printf("  query %-10s %4lld groups  group %5.1f ms  with views %5.1f ms\n",
                    qPrintable('"' + query + '"'), qint64(shown), group, keystroke);
    }
    std::printf("keystroke: worst %.1f ms, mean %.1f ms (budget 50 ms)\n", worst, total / typed.size());

    // A poll whose reply did not change is read, compared and dropped.
    double decode = 1e9, compare = 1e9;
    for (int run = 0; run < 5; ++run) {
        t.restart();
        const QList<SiteVisit> again = *decodeHistory(body).visits;
        decode = std::min(decode, t.nsecsElapsed() / 1e6);
        t.restart();
        const bool same = again == visits;
        compare = std::min(compare, t.nsecsElapsed() / 1e6);
        Q_ASSERT(same);
    }
    std::printf("unchanged poll: decode %.1f ms, compare %.1f ms, no view touched\n", decode, compare);
    return worst < 50 ? 0 : 1;
}
