// Long lists from the service, on screen: the time the GUI thread spends to show each
// list, to take a poll that changes a few rows and one that changes none, the longest
// stretch the GUI thread was held, and the memory the rows cost.
// Run by hand: QT_QPA_PLATFORM=offscreen build/bench/bench_lists [rows=10000] [only=journal] [rounds=5]
// Each round builds the screen afresh; the machine may be shared, so every figure is the
// median over the rounds (stalls: the worst), and memory is taken in the first round.

#include "benchvisits.h"
#include "threadmeter.h"

#include "model/appmodel.h"
#include "screen/quibscreen.h"
#include "traffic/connectionsview.h"
#include "traffic/journalmodel.h"
#include "traffic/sitejournalview.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLineEdit>
#include <QMutex>
#include <QRandomGenerator>

#include <cstdio>
#include <ctime>
#include <malloc.h>

namespace {

double guiCpuMs()
{
    return bench::secondsOf(CLOCK_THREAD_CPUTIME_ID) * 1e3;
}

double rssMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Bytes the allocator has handed out and not had back: what the rows really hold, apart
// from pages the allocator keeps for later.
double heapMb()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// The longest stretch the GUI thread was busy between two waits of its event loop. It
// listens to the dispatcher, so measuring adds no work of its own to the loop.
class StallMeter : public QObject
{
public:
    StallMeter()
    {
        auto* dispatcher = QAbstractEventDispatcher::instance();
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] {
            if (!m_busy)
                m_since = m_clock.nsecsElapsed();
            m_busy = true;
        });
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { close(); });
        m_clock.start();
    }
    void start()
    {
        worst = 0;
        m_busy = true;
        m_since = m_clock.nsecsElapsed();
        m_on = true;
    }
    void stop()
    {
        close();
        m_on = false;
    }
    double worst = 0;

private:
    void close()
    {
        if (m_on && m_busy)
            worst = std::max(worst, (m_clock.nsecsElapsed() - m_since) / 1e6);
        m_busy = false;
    }
    QElapsedTimer m_clock;
    qint64 m_since = 0;
    bool m_busy = false, m_on = false;
};

// Polls wait until the benchmark wakes them.
struct HandSleeper
{
    QList<std::function<void()>> pending;
    int asked = 0;
    NoticeWait::Sleeper sleeper()
    {
        return [this](std::chrono::milliseconds, QObject*, std::function<void()> wake) {
            ++asked;
            pending.append(std::move(wake));
        };
    }
    void wake()
    {
        const auto now = std::exchange(pending, {});
        for (const auto& w : now)
            w();
    }
};

// A reply the service thread answers with; the benchmark swaps it between polls.
struct Served
{
    QMutex lock;
    QByteArray body;
    void set(QByteArray b)
    {
        QMutexLocker l(&lock);
        body = std::move(b);
    }
    QByteArray get()
    {
        QMutexLocker l(&lock);
        return body;
    }
};

void serve(bench::ServiceThread& thread, Served& served, const QString& path)
{
    QMetaObject::invokeMethod(
        thread.fake,
        [&thread, &served, path] {
            thread.fake->on("GET", path,
                            [&served](const FakeService::Request&) { return FakeService::Reply::json(served.get()); });
        },
        Qt::BlockingQueuedConnection);
}

QJsonObject connection(QRandomGenerator& rng, int i)
{
    const char* routes[] = {"", "direct", "ai"};
    return QJsonObject{{"network", i % 5 ? "tcp" : "udp"},
                       {"host", i % 7 ? QStringLiteral("host%1.example%2.com").arg(i).arg(i % 300) : QString()},
                       {"addr", QStringLiteral("203.0.%1.%2").arg(i / 256 % 256).arg(i % 256)},
                       {"port", 443},
                       {"route", routes[i % 3]},
                       {"up", qint64(rng.bounded(1 << 20))},
                       {"down", qint64(rng.bounded(1 << 24))}};
}

QByteArray connections(const QJsonArray& list)
{
    return QJsonDocument(QJsonObject{{"connections", list}}).toJson(QJsonDocument::Compact);
}

QJsonObject visit(QRandomGenerator& rng, int i, int sites)
{
    return benchVisit(rng, i / sites, i % sites);
}

struct Figures
{
    double show = 0, showStall = 0, changed = 0, changedStall = 0, same = 0, sameStall = 0, rss = 0, heap = 0;
    double keystroke = -1, keystrokeStall = 0;
};

// The median of each time over the rounds, the worst of each stall, the first round's memory.
Figures summed(const QList<Figures>& rounds)
{
    const auto median = [&](double Figures::*field) {
        QList<double> v;
        for (const Figures& f : rounds)
            v.append(f.*field);
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v.at(v.size() / 2) : (v.at(v.size() / 2 - 1) + v.at(v.size() / 2)) / 2;
    };
    const auto worst = [&](double Figures::*field) {
        double w = 0;
        for (const Figures& f : rounds)
            w = std::max(w, f.*field);
        return w;
    };
    Figures out = rounds.first();
    for (auto field : {&Figures::show, &Figures::changed, &Figures::same, &Figures::keystroke})
        out.*field = median(field);
    for (auto field : {&Figures::showStall, &Figures::changedStall, &Figures::sameStall, &Figures::keystrokeStall})
        out.*field = worst(field);
    return out;
}

void print(const char* name, int rows, const Figures& f)
{
    std::printf("%-12s %6d rows  show %7.1f ms (stall %6.1f)  1%% changed %6.1f ms (stall %6.1f)  "
                "unchanged %6.1f ms (stall %6.1f)  RSS +%5.1f MB (heap +%5.1f MB)",
                name, rows, f.show, f.showStall, f.changed, f.changedStall, f.same, f.sameStall, f.rss, f.heap);
    if (f.keystroke >= 0)
        std::printf("  keystroke %6.1f ms (stall %6.1f)", f.keystroke, f.keystrokeStall);
    std::printf("\n");
    std::fflush(stdout);
}

// Runs `until` through the event loop until `done` holds, and returns the GUI thread's CPU.
template <typename Done>
double spin(StallMeter& stall, Done done)
{
    stall.start();
    const double before = guiCpuMs();
    QElapsedTimer wall;
    wall.start();
    // Wakes the loop now and then, so that `done` is asked even when nothing else happens.
    QTimer nudge;
    nudge.start(50);
    while (!done() && wall.elapsed() < 600'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The paints the change asked for.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const double spent = guiCpuMs() - before;
    stall.stop();
    return spent;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int rows = 10'000, rounds = 5;
    QString only; // "only=journal" runs one list
    for (const QString& a : app.arguments()) {
        if (a.startsWith(QStringLiteral("rows=")))
            rows = a.mid(5).toInt();
        if (a.startsWith(QStringLiteral("rounds=")))
            rounds = std::max(1, a.mid(7).toInt());
        if (a.startsWith(QStringLiteral("only=")))
            only = a.mid(5);
    }
    const auto runs = [&](const char* name) { return only.isEmpty() || only == QLatin1String(name); };

    IsolatedDefaults defaults;
    qRegisterMetaType<FakeService::Request>();
    bench::ServiceThread service;
    service.state = bench::ServiceThread::connected;
    service.startService();
    TokenFile tokenFile;
    tokenFile.write(ServiceFixture::token + '\n');
    Core core(service.base, tokenFile.path());
    AppModel model(core);
    StallMeter stall;

    // Two polls after the show: one that changes 1 % of the rows, one that changes none.
    const auto polls = [&](Figures& f, HandSleeper& sleeper, Served& served, const std::function<QByteArray()>& changed) {
        served.set(changed());
        int asked = sleeper.asked;
        f.changed = spin(stall, [&] {
            sleeper.wake();
            return sleeper.asked > asked;
        });
        f.changedStall = stall.worst;
        asked = sleeper.asked;
        f.same = spin(stall, [&] {
            sleeper.wake();
            return sleeper.asked > asked;
        });
        f.sameStall = stall.worst;
    };

    // ---- connections ----
    if (runs("connections")) {
        Served served;
        serve(service, served, QStringLiteral("/api/connections"));
        QRandomGenerator rng(7);
        QJsonArray list;
        for (int i = 0; i < rows; ++i)
            list.append(connection(rng, i));
        QList<Figures> all;
        for (int round = 0; round < rounds; ++round) {
            served.set(connections(list));
            Figures f;
            const double rss = rssMb(), heap = heapMb();
            HandSleeper sleeper;
            auto* view = new ConnectionsView(model, core);
            view->setSleeper(sleeper.sleeper());
            QWidget* frame = quibScreen(view, model);
            frame->resize(420, 760);
            f.show = spin(stall, [&] {
                if (!frame->isVisible())
                    frame->show();
                return sleeper.asked >= 1;
            });
            f.showStall = stall.worst;
            if (!view->list() || view->list()->size() != rows)
                std::printf("connections: the list did not arrive\n");

            // 1 % of the rows take new counters.
            polls(f, sleeper, served, [&] {
                for (int i = 0; i < rows; i += 100) {
                    QJsonObject c = list.at(i).toObject();
                    c.insert("down", c.value("down").toInteger() + 4096);
                    list.replace(i, c);
                }
                return connections(list);
            });
            f.rss = rssMb() - rss;
            f.heap = heapMb() - heap;
            all.append(f);
            delete frame;
        }
        print("connections", rows, summed(all));
    }

    // ---- site journal: half as many sites as visits ----
    if (runs("journal")) {
        Served served;
        serve(service, served, QStringLiteral("/api/history"));
        QRandomGenerator rng(11);
        const int sites = std::max(1, rows / 2);
        QJsonArray list;
        for (int i = 0; i < rows; ++i)
            list.append(visit(rng, i, sites));
        const auto body = [&] { return QJsonDocument(QJsonObject{{"visits", list}}).toJson(QJsonDocument::Compact); };
        QList<Figures> all;
        for (int round = 0; round < rounds; ++round) {
            served.set(body());
            Figures f;
            const double rss = rssMb(), heap = heapMb();
            HandSleeper sleeper;
            auto* view = new SiteJournalView(core);
            view->setSleeper(sleeper.sleeper());
            QWidget* frame = quibScreen(view, model);
            frame->resize(420, 760);
            f.show = spin(stall, [&] {
                if (!frame->isVisible())
                    frame->show();
                return sleeper.asked >= 1;
            });
            f.showStall = stall.worst;
            if (!view->visits() || view->visits()->size() != rows)
                std::printf("journal: the list did not arrive\n");

            polls(f, sleeper, served, [&] {
                for (int i = 0; i < rows; i += 100) {
                    QJsonObject v = list.at(i).toObject();
                    v.insert("count", v.value("count").toInteger() + 1);
                    list.replace(i, v);
                }
                return body();
            });

            // The worst keystroke of a typed and erased query.
            f.keystroke = 0;
            for (const char* typed :
                 {"s", "si", "sit", "site", "site1", "site12", "site1", "site", "", "203.0.1", ""}) {
                bool done = false;
                // Until the rows for the text are shown: a long journal works them out aside.
                const double spent = spin(stall, [&] {
                    if (!done)
                        view->searchField()->setText(QString::fromUtf8(typed));
                    return std::exchange(done, true) && !view->model().busy();
                });
                f.keystroke = std::max(f.keystroke, spent);
                f.keystrokeStall = std::max(f.keystrokeStall, stall.worst);
            }
            f.rss = rssMb() - rss;
            f.heap = heapMb() - heap;
            all.append(f);
            delete frame;
        }
        print("journal", rows, summed(all));
    }
    return 0;
}
