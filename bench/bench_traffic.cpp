// The journal with 10,000 visits: the cost of reading a poll, and of filtering and
// grouping (plus bringing the shown list up to date) on each keystroke of a search.
// Run by hand: QT_QPA_PLATFORM=offscreen build/bench/bench_traffic

#include "benchvisits.h"
#include "core/trafficrecords.h"
#include "design/kit/quiblist.h"
#include "traffic/journalgroup.h"
#include "traffic/journalmodel.h"
#include "traffic/sitegrouping.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

QByteArray journal(int visits)
{
    QRandomGenerator rng(7);
    QJsonArray list;
    for (int i = 0; i < visits; ++i) {
        const int site = int(rng.bounded(900));
        const int hostNo = int(rng.bounded(6));
        list.append(benchVisit(rng, hostNo, site));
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

    // Each keystroke: filter, group and sort the visits read, and bring the shown list
    // up to date. The machine may be shared: every step runs five times and the fastest
    // run counts.
    JournalModel model(false);
    JournalRows painter(model);
    QScrollArea area;
    area.setWidgetResizable(true);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    auto* list = new QuibList;
    list->setRows(&painter);
    list->setModel(&model);
    layout->addWidget(list);
    area.setWidget(column);
    area.resize(420, 760);
    area.show();
    QCoro::waitFor(model.take(body));
    QCoreApplication::processEvents();
    const auto settle = [&] {
        QCoreApplication::sendPostedEvents();
        list->repaint();
    };
    const QStringList typed{"s", "si", "sit", "site", "site1", "site12", "site1", "site", "", "203.0.1", ""};
    double worst = 0, total = 0;
    QString previous;
    for (const QString& query : typed) {
        double group = 1e9, keystroke = 1e9;
        for (int run = 0; run < 5; ++run) {
            // Start each run from the list of the previous query.
            model.setQuery(previous);
            settle();
            t.restart();
            SiteGrouping::groups(visits, query);
            group = std::min(group, t.nsecsElapsed() / 1e6);
            t.restart();
            model.setQuery(query);
            settle();
            keystroke = std::min(keystroke, t.nsecsElapsed() / 1e6);
        }
        previous = query;
        worst = std::max(worst, keystroke);
        total += keystroke;
        std::printf("  query %-10s %4d groups %5d rows  group alone %5.1f ms  keystroke %5.1f ms\n",
                    qPrintable('"' + query + '"'), model.groupCount(), model.rowCount(), group, keystroke);
    }
    std::printf("keystroke: worst %.1f ms, mean %.1f ms (budget 16 ms)\n", worst, total / typed.size());

    // A poll whose reply did not change is compared with the last one and dropped.
    double same = 1e9;
    for (int run = 0; run < 5; ++run) {
        const int updates = model.rowUpdates();
        t.restart();
        QCoro::waitFor(model.take(QByteArray(body.constData(), body.size())));
        same = std::min(same, t.nsecsElapsed() / 1e6);
        Q_ASSERT(model.rowUpdates() == updates);
    }
    std::printf("unchanged poll: %.2f ms on the GUI thread, no row touched (budget 5 ms)\n", same);
    return worst < 16 && same < 5 ? 0 : 1;
}
