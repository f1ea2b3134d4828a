// The server list at 100, 1,000, 10,000 and 30,000 servers in 150 countries, with the
// home card beside it as the window has it: opening the tab (construct, lay out, paint),
// picking a country (the rows and the card follow, the card measures again), a refresh
// (decoding the service's list, the rows follow, leave and enter again) and scrolling.
// Figures are GUI-thread CPU time (and, for a pick, the wall time the window is held); the
// first round also loads fonts and fills caches and is reported on its own.
// Run by hand: build/bench/bench_servers [servers=1000] [runs=9] [read=here] [flags=no]
// (flags=no: names without a country, so each server stands alone as a group.)
// (read=here reads the refreshed list on the GUI thread, as this bench once did: what is
// freed there then makes the GUI thread's next allocations pay for it.)

#include "core/core.h"
#include "core/jsoncodec.h"
#include "core/profiles.h"
#include "design/motion/quibframeclock.h"
#include "home/servercard.h"
#include "model/appmodel.h"
#include "model/countries.h"
#include "model/regionnames.h"
#include "servers/serverrow.h"
#include "servers/serversview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <thread>
#include <unistd.h>

namespace {
constexpr int countries = 150;

class BenchModel : public AppModel
{
public:
    BenchModel(Core& core) : AppModel(core) {}
    using AppModel::setProbe;
    using AppModel::setProfiles;
    using AppModel::setServers;
};

// With `flags` false no name says its country: each server is a group of its own.
QByteArray listJson(int servers, int offset, bool flags = true)
{
    QStringList codes;
    for (char a = 'A'; a <= 'Z'; ++a)
        for (char b = 'A'; b <= 'Z'; ++b) {
            const QString code = QString(QChar(a)) + QChar(b);
            if (code != u"RU" && regionnames::name(code, "ru_RU"))
                codes.append(code);
        }
    codes = codes.mid(0, countries);
    QJsonArray list;
    for (int i = 0; i < servers; ++i)
        list.append(
            QJsonObject{{"name", flags ? flagOf(codes[(i + offset) % codes.size()]) +
                                             QStringLiteral(" Город ") + QString::number(i)
                                       : QStringLiteral("Узел ") + QString::number((i + offset) % servers)},
                        {"protocol", "awg"},
                        {"transport", "udp"},
                        {"address", "203.0.113.1"},
                        {"port", 443},
                        {"masked", false}});
    return QJsonDocument(QJsonObject{{"profiles", list}}).toJson(QJsonDocument::Compact);
}

// Every server measured, so the list is sorted and every country has a badge.
ProbeMap probeOf(const QList<Profile>& profiles)
{
    ProbeMap probe;
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        ProbeResult r;
        r.name = profiles.at(i).name;
        r.rtt = 20 + (i * 7919) % 300;
        probe.insert(r.name, r);
    }
    return probe;
}

double guiCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Figures
{
    QList<double> ms;
    double first = -1;
    void add(double v)
    {
        if (first < 0)
            first = v;
        else
            ms.append(v);
    }
    void print(const char* what)
    {
        std::sort(ms.begin(), ms.end());
        std::printf("  %-40s first %7.2f ms   then median %7.2f ms, max %7.2f ms\n", what, first,
                    ms.isEmpty() ? 0.0 : ms[ms.size() / 2], ms.isEmpty() ? 0.0 : ms.last());
    }
};

double rssMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The events a change posted, and the paints it asked for.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QuibFrameClock::shared().setInstant(true);
    QList<int> sizes{100, 1000, 10000, 30000};
    int runs = 9;
    bool readHere = false, flags = true;
    for (const QString& a : app.arguments()) {
        if (a == QStringLiteral("flags=no"))
            flags = false;
        if (a.startsWith(QStringLiteral("servers=")))
            sizes = {a.mid(8).toInt()};
        if (a.startsWith(QStringLiteral("runs=")))
            runs = std::max(2, a.mid(5).toInt());
        if (a == QStringLiteral("read=here"))
            readHere = true;
    }
    Core core(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("/nonexistent/ui-token"));
    for (const int servers : sizes) {
        BenchModel model(core);
        const QByteArray first = listJson(servers, 0, flags);
        const QByteArray second = listJson(servers, 7, flags);
        model.setProfiles(decodeJson<ProfilesBody>(first).profiles);
        model.setProbe(probeOf(model.profiles()));
        std::printf("%lld servers in %lld countries\n", qlonglong(model.profiles().size()),
                    qlonglong(serverGroups(model.profiles()).size()));

        Figures open, pick, pickHeld, refresh, decode, scroll;
        for (int run = 0; run < runs; ++run) {
            // The window: the home card beside the tab, as the card stays alive under it.
            QWidget window;
            auto* row = new QHBoxLayout(&window);
            auto* card = new ServerCard(model);
            row->addWidget(card, 0, Qt::AlignTop);
            window.resize(860, 900);
            window.show();
            settle();

            double t = guiCpuMs();
            auto* view = new ServersView(model, {});
            row->addWidget(view, 1);
            settle();
            window.grab();
            open.add(guiCpuMs() - t);

            // A country picked: its row takes the check mark and the card the country.
            // One of the rows built (those near the screen).
            QList<ServerRow*> rows = view->findChildren<ServerRow*>();
            rows.removeAll(view->parts().automatic);
            ServerRow* target = rows.value((run * 37) % std::max<qsizetype>(1, rows.size()));
            t = guiCpuMs();
            QElapsedTimer held;
            held.start();
            target->click();
            settle();
            window.grab();
            pick.add(guiCpuMs() - t);
            // How long the window could not answer: the pick runs on the GUI thread start to end.
            pickHeld.add(held.nsecsElapsed() / 1e6);

            // A refresh: the model takes the new list (countries in another order), the rows
            // follow, leave and enter again, and the screen repaints. The client decodes a
            // long reply, compares it with the list it holds, groups it and sorts it by the
            // results held on a worker; that time is shown apart.
            ServerGrouping grouped;
            const auto read = [&] {
                const double start = guiCpuMs();
                ProfilesBody body = decodeJson<ProfilesBody>(run % 2 ? first : second);
                if (body.profiles == model.profiles())
                    std::printf("the refreshed list is the same!\n");
                grouped = ServerGrouping(std::move(body.profiles), model.probe());
                decode.add(guiCpuMs() - start);
            };
            if (readHere)
                read();
            else
                std::thread(read).join();
            t = guiCpuMs();
            model.setServers(std::move(grouped));
            settle();
            window.grab();
            refresh.add(guiCpuMs() - t);

            // Scrolling: one step repaints the visible rows and builds those coming near.
            QScrollBar* bar = view->parts().scroll->verticalScrollBar();
            qsizetype built = view->builtRows();
            t = guiCpuMs();
            for (int step = 1; step <= 20; ++step) {
                bar->setValue(bar->maximum() * step / 20);
                view->parts().scroll->viewport()->grab();
            }
            scroll.add((guiCpuMs() - t) / 20);
            built = std::max(built, view->builtRows());
            if (run == 0)
                std::printf("  rows built at most: %lld\n", qlonglong(built));
            model.setSelected(std::nullopt);
        }
        std::printf("  the reply: %.1f MB; the process holds %.0f MB (RSS) with it taken\n",
                    double(first.size()) / (1024 * 1024), rssMb());
        open.print("open the tab (construct, lay out, paint)");
        pick.print("pick a country (rows, card, paint)");
        pickHeld.print("  the window held by the pick (wall time)");
        refresh.print("refresh (rows, lay out, paint)");
        decode.print("  decoding, comparing, grouping, sorting (worker's)");
        scroll.print("one scroll step (paint of the viewport)");
    }
    return 0;
}
