// Long lists from the service, on screen: the time the GUI thread spends to show each
// list, to take a poll that changes a few rows and one that changes none, the longest
// stretch the GUI thread was held, and the memory the rows cost.
// Run by hand: QT_QPA_PLATFORM=offscreen build/bench/bench_lists [rows=10000] [only=journal] [rounds=5]
// Each round builds the screen afresh; the machine may be shared, so every figure is the
// median over the rounds (stalls: the worst), and memory is taken in the first round.
// The service runs in a process of its own, and a screen with a few rows is shown before
// measuring, so the memory figures are what the client's rows cost, not the service's
// replies or the fonts and threads every screen needs once.

#include "benchvisits.h"
#include "threadmeter.h"

#include "core/detach.h"
#include "design/kit/quiblist.h"
#include "games/appsmodel.h"
#include "games/appsview.h"
#include "games/iconcache.h"
#include "model/appmodel.h"
#include "noticeviews/noticesview.h"
#include "screen/quibscreen.h"
#include "traffic/activeconnections.h"
#include "traffic/connectionsmodel.h"
#include "traffic/connectionsview.h"
#include "traffic/journalmodel.h"
#include "traffic/sitejournal.h"
#include "traffic/sitejournalview.h"
#include "traffic/splitmodel.h"
#include "traffic/splittunnel.h"
#include "traffic/splitview.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <malloc.h>
#include <sys/wait.h>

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
    ScopedWait::Sleeper sleeper()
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

// The routes the benchmark serves from files: (method, path).
const std::pair<const char*, const char*> servedRoutes[] = {
    {"GET", "/api/connections"}, {"GET", Endpoints::history.path},
    {"GET", "/api/notices"},     {"GET", "/api/apps"},
    {"POST", "/api/apps"},       {"GET", "/api/split"},
    {"POST", "/api/split"},      {"GET", "/api/policy"}};

// The service in a process of its own, as in use: it answers each list's route with
// the file the benchmark last wrote for it.
struct ServiceProcess
{
    QTemporaryDir files;
    pid_t pid = -1;
    QUrl base;

    QString file(const QByteArray& method, const QString& route) const
    {
        return files.filePath(QString::fromLatin1(method) + QString(route).replace(u'/', u'_'));
    }

    // Forks before the client starts any thread.
    void start(int argc, char** argv)
    {
        int fds[2];
        if (pipe(fds) != 0)
            std::abort();
        pid = fork();
        if (pid == 0) {
            ::close(fds[0]);
            QCoreApplication app(argc, argv);
            FakeService service;
            service.listen();
            service.setToken(ServiceFixture::token);
            service.setKeepAlive(true);
            DemoService demo(service);
            service.on(Endpoints::status, FakeService::Reply::json(R"({"connected":true,
                "killSwitch":false,"loggedIn":true,"version":"1.0","state":"connected",
                "profile":"Berlin","pick":"Berlin","since":"2025-01-01T00:00:00Z","down":123456789,"up":2345678})"));
            for (const auto& [m, r] : servedRoutes) {
                const QByteArray method(m);
                const QString route = QString::fromLatin1(r);
                service.on(method, route, [this, method, route](const FakeService::Request&) {
                    QFile f(file(method, route));
                    return FakeService::Reply::json(f.open(QIODevice::ReadOnly) ? f.readAll()
                                                                                : QByteArray("{}"));
                });
            }
            const QByteArray url = service.baseUrl().toString().toUtf8() + '\n';
            if (::write(fds[1], url.constData(), size_t(url.size())) != url.size())
                std::_Exit(1);
            ::close(fds[1]);
            std::_Exit(app.exec());
        }
        ::close(fds[1]);
        QByteArray url;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            url += c;
        ::close(fds[0]);
        base = QUrl(QString::fromUtf8(url));
    }
    ~ServiceProcess()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// A reply the service answers a route with from now on.
struct Served
{
    ServiceProcess& service;
    QString route;
    QByteArray method = "GET";
    void set(const QByteArray& body)
    {
        QSaveFile f(service.file(method, route));
        if (!f.open(QIODevice::WriteOnly) || f.write(body) != body.size() || !f.commit())
            std::printf("could not write the reply of %s\n", qPrintable(route));
    }
};

QJsonObject connection(QRandomGenerator& rng, int i)
{
    const char* routes[] = {"", "direct", "ai"};
    return QJsonObject{
        {"network", i % 5 ? "tcp" : "udp"},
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

QJsonObject benchApp(int i)
{
    const char* kinds[] = {"browser", "messenger", "game", "media", "dev", "running", "other", "trading"};
    QJsonObject app{{"id", QStringLiteral("org.example.app%1").arg(i)},
                    {"name", QStringLiteral("Приложение %1").arg(i)},
                    {"kind", kinds[i % 8]},
                    {"running", i % 3 == 0},
                    {"direct", i % 17 == 0}};
    if (i % 5 == 0)
        app.insert("note", QStringLiteral("заметка %1").arg(i));
    return app;
}

QByteArray benchApps(const QJsonArray& apps)
{
    return QJsonDocument(QJsonObject{{"active", true}, {"apps", apps}}).toJson(QJsonDocument::Compact);
}

// A feed of notices, newest first, one an hour back; every hundredth is important.
QJsonObject benchNotice(int i, const QString& titleTail)
{
    static const QDateTime start = QDateTime::currentDateTimeUtc();
    QJsonObject n{
        {"id", QStringLiteral("n%1").arg(i)},
        {"at", start.addSecs(-3600 * qint64(i)).toString(Qt::ISODate)},
        {"title", QStringLiteral("Плановые работы в городе %1%2").arg(i % 97).arg(titleTail)},
        {"text", QStringLiteral("Ночью серверы перезапустятся, подключение прервётся на пару минут. "
                                "Номер работ %1.")
                     .arg(i)},
        {"seen", false}};
    if (i % 3 == 0)
        n.insert("url", QStringLiteral("https://quib.example/status/%1").arg(i));
    if (i % 100 == 7)
        n.insert("level", "warn");
    return n;
}

QByteArray noticesBody(const QJsonArray& list)
{
    return QJsonDocument(QJsonObject{{"notices", list}}).toJson(QJsonDocument::Compact);
}

QCoro::Task<> benchLoadNotices(AppModel* model, bool* done)
{
    co_await model->loadNotices();
    *done = true;
}

struct Figures
{
    double show = 0, showStall = 0, changed = 0, changedStall = 0, same = 0, sameStall = 0, rss = 0, heap = 0;
    double keystroke = -1, keystrokeStall = 0;
    double flip = -1, flipStall = 0; // one row's switch or delete button, answered
    // CPU of every other thread of the client meanwhile (the list workers, mostly).
    double changedAside = 0, sameAside = 0;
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
    for (auto field : {&Figures::show, &Figures::changed, &Figures::same, &Figures::keystroke, &Figures::flip,
                       &Figures::changedAside, &Figures::sameAside})
        out.*field = median(field);
    for (auto field : {&Figures::showStall, &Figures::changedStall, &Figures::sameStall,
                       &Figures::keystrokeStall, &Figures::flipStall})
        out.*field = worst(field);
    return out;
}

void print(const char* name, int rows, const Figures& f)
{
    std::printf(
        "%-12s %6d rows  show %7.1f ms (stall %6.1f)  1%% changed %6.1f ms (stall %6.1f, aside %6.1f)  "
        "unchanged %6.1f ms (stall %6.1f, aside %6.1f)  RSS +%5.1f MB (heap +%5.1f MB)",
        name, rows, f.show, f.showStall, f.changed, f.changedStall, f.changedAside, f.same, f.sameStall,
        f.sameAside, f.rss, f.heap);
    if (f.keystroke >= 0)
        std::printf("  keystroke %6.1f ms (stall %6.1f)", f.keystroke, f.keystrokeStall);
    if (f.flip >= 0)
        std::printf("  flip %6.1f ms (stall %6.1f)", f.flip, f.flipStall);
    std::printf("\n");
    std::fflush(stdout);
}

// Runs `until` through the event loop until `done` holds, and returns the GUI thread's CPU.
double lastAside = 0;     // the other threads' CPU during the last spin
const char* section = ""; // the list being measured, for a wait that never ends
constexpr int waitLimitMs = 120'000;
pid_t servicePid = -1; // ended with the bench when a wait never ends

template <typename Done> double spin(StallMeter& stall, Done done)
{
    stall.start();
    const double before = guiCpuMs();
    const double processBefore = bench::processCpu() * 1e3;
    QElapsedTimer wall;
    wall.start();
    // Wakes the loop now and then, so that `done` is asked even when nothing else happens.
    QTimer nudge;
    nudge.start(50);
    while (!done()) {
        // Figures taken after a wait that never ended would mean nothing.
        if (wall.elapsed() > waitLimitMs) {
            std::fprintf(stderr, "bench_lists: %s: waited %d s for what never came; stopped\n", section,
                         waitLimitMs / 1000);
            if (servicePid > 0) {
                ::kill(servicePid, SIGTERM);
                ::waitpid(servicePid, nullptr, 0);
            }
            std::exit(3);
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // The paints the change asked for.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const double spent = guiCpuMs() - before;
    lastAside = bench::processCpu() * 1e3 - processBefore - spent;
    stall.stop();
    return spent;
}

} // namespace

int main(int argc, char** argv)
{
    ServiceProcess service;
    service.start(argc, argv);
    servicePid = service.pid;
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
    TokenFile tokenFile;
    tokenFile.write(ServiceFixture::token + '\n');
    Core core(service.base, tokenFile.path());
    AppModel model(core);
    StallMeter stall;

    // One screen shown with `body`, then a poll that brings `changed` and one that brings
    // nothing new, and for the journal a search typed and erased. Memory is read from
    // before the screen is built to the end, with every reply already made.
    const auto measure = [&](const QString& route, const QByteArray& body, const QByteArray& changed,
                             auto make, auto arrived) {
        Served served{service, route};
        served.set(body);
        Figures f;
        const double rss = rssMb(), heap = heapMb();
        HandSleeper sleeper;
        auto* view = make();
        view->setSleeper(sleeper.sleeper());
        QWidget* frame = quibScreen(view, model);
        frame->resize(420, 760);
        f.show = spin(stall, [&] {
            if (!frame->isVisible())
                frame->show();
            return sleeper.asked >= 1;
        });
        f.showStall = stall.worst;
        if (!arrived(view))
            std::printf("%s: the list did not arrive\n", qPrintable(route));

        served.set(changed);
        int asked = sleeper.asked;
        f.changed = spin(stall, [&] {
            sleeper.wake();
            return sleeper.asked > asked;
        });
        f.changedStall = stall.worst;
        f.changedAside = lastAside;
        asked = sleeper.asked;
        f.same = spin(stall, [&] {
            sleeper.wake();
            return sleeper.asked > asked;
        });
        f.sameStall = stall.worst;
        f.sameAside = lastAside;

        if constexpr (std::is_same_v<decltype(view), SiteJournalView*>) {
            // The worst keystroke of a typed and erased query.
            f.keystroke = 0;
            for (const char* typed :
                 {"s", "si", "sit", "site", "site1", "site12", "site1", "site", "", "203.0.1", ""}) {
                bool done = false;
                // Until the rows for the text are shown: a long journal works them out aside.
                const double spent = spin(stall, [&] {
                    if (!done)
                        view->parts().search->setText(QString::fromUtf8(typed));
                    return std::exchange(done, true) && !view->journal().model().busy();
                });
                f.keystroke = std::max(f.keystroke, spent);
                f.keystrokeStall = std::max(f.keystrokeStall, stall.worst);
            }
        }
        f.rss = rssMb() - rss;
        f.heap = heapMb() - heap;
        delete frame;
        return f;
    };

    // Runs `round` once on a few rows, then `rounds` times on `rows`, and prints the medians.
    const auto repeated = [&](const char* name, auto round) {
        section = name;
        round(10);
        QList<Figures> all;
        for (int r = 0; r < rounds; ++r)
            all.append(round(rows));
        print(name, rows, summed(all));
    };

    // ---- connections ----
    if (runs("connections")) {
        const auto bodies = [](int n) {
            QRandomGenerator rng(7);
            QJsonArray list;
            for (int i = 0; i < n; ++i)
                list.append(connection(rng, i));
            const QByteArray first = connections(list);
            // 1 % of the rows take new counters.
            for (int i = 0; i < n; i += 100) {
                QJsonObject c = list.at(i).toObject();
                c.insert("down", c.value("down").toInteger() + 4096);
                list.replace(i, c);
            }
            return std::make_pair(first, connections(list));
        };
        const auto make = [&] { return new ConnectionsView(model, core); };
        const auto arrived = [](int n) {
            return [n](ConnectionsView* v) {
                const auto& list = v->connections().model().list();
                return list && list->size() == n;
            };
        };
        const QString route = QStringLiteral("/api/connections");
        repeated("connections", [&](int n) {
            const auto [first, changed] = bodies(n);
            return measure(route, first, changed, make, arrived(n));
        });
    }

    // ---- site journal: half as many sites as visits ----
    if (runs("journal")) {
        const auto bodies = [](int n) {
            QRandomGenerator rng(11);
            const int sites = std::max(1, n / 2);
            QJsonArray list;
            for (int i = 0; i < n; ++i)
                list.append(visit(rng, i, sites));
            const auto body = [&] {
                return QJsonDocument(QJsonObject{{"visits", list}}).toJson(QJsonDocument::Compact);
            };
            const QByteArray first = body();
            for (int i = 0; i < n; i += 100) {
                QJsonObject v = list.at(i).toObject();
                v.insert("count", v.value("count").toInteger() + 1);
                list.replace(i, v);
            }
            return std::make_pair(first, body());
        };
        const auto make = [&] { return new SiteJournalView(core); };
        const auto arrived = [](int n) {
            return [n](SiteJournalView* v) {
                const auto& visits = v->journal().model().visits();
                return visits && visits->size() == n;
            };
        };
        const QString route = QString::fromLatin1(Endpoints::history.path);
        repeated("journal", [&](int n) {
            const auto [first, changed] = bodies(n);
            return measure(route, first, changed, make, arrived(n));
        });
    }

    // The worst keystroke of a typed and erased query, each until its rows are on screen.
    const auto typed = [&](QLineEdit* field, std::initializer_list<const char*> texts, Figures& f) {
        f.keystroke = 0;
        for (const char* text : texts) {
            bool done = false;
            const double spent = spin(stall, [&] {
                if (!done)
                    field->setText(QString::fromUtf8(text));
                return std::exchange(done, true);
            });
            f.keystroke = std::max(f.keystroke, spent);
            f.keystrokeStall = std::max(f.keystrokeStall, stall.worst);
        }
    };

    // ---- apps past the tunnel: every write's reply is the whole list ----
    if (runs("apps")) {
        repeated("apps", [&](int n) {
            Served listed{service, QStringLiteral("/api/apps")};
            Served written{service, QStringLiteral("/api/apps"), "POST"};
            QJsonArray list;
            for (int i = 0; i < n; ++i)
                list.append(benchApp(i));
            listed.set(benchApps(list));
            // The flipped app goes past the tunnel; then 1 % of the apps change their
            // second line.
            QJsonObject one = list.at(1).toObject();
            one.insert("direct", true);
            list.replace(1, one);
            const QByteArray flipped = benchApps(list);
            for (int i = 0; i < n; i += 100) {
                QJsonObject a = list.at(i).toObject();
                a.insert("running", !a.value("running").toBool());
                list.replace(i, a);
            }
            const QByteArray changed = benchApps(list);
            list = {};

            Figures f;
            const double rss = rssMb(), heap = heapMb();
            IconCache icons(core);
            auto* view = new AppsView(core, icons);
            QWidget* frame = quibScreen(view, model);
            frame->resize(420, 760);
            f.show = spin(stall, [&] {
                if (!frame->isVisible())
                    frame->show();
                return view->model().loaded() && core.openExchanges() == 0;
            });
            f.showStall = stall.worst;
            if (view->model().apps().size() != n)
                std::printf("apps: the list did not arrive\n");

            // A write answered with `reply`, from the flip to the reply on screen.
            const auto answered = [&](const QByteArray& reply, double& spent, double& worst) {
                written.set(reply);
                const int ended = view->model().writesEnded();
                bool started = false;
                spent = spin(stall, [&] {
                    if (!std::exchange(started, true))
                        detach(view->model().set(QStringLiteral("org.example.app1"), true));
                    return view->model().writesEnded() > ended;
                });
                worst = stall.worst;
            };
            answered(flipped, f.flip, f.flipStall);
            answered(changed, f.changed, f.changedStall);
            answered(changed, f.same, f.sameStall);
            typed(
                view->parts().searchEdit,
                {"п", "пр", "при", "прил", "приложение 1", "приложение 12", "приложение 1", "", "app99", ""},
                f);
            f.rss = rssMb() - rss;
            f.heap = heapMb() - heap;
            delete frame;
            return f;
        });
    }

    // ---- split tunnelling: the own entries, written whole on every change ----
    if (runs("split")) {
        Served policy{service, QStringLiteral("/api/policy")};
        policy.set(R"({"domains":["gosuslugi.ru","sberbank.ru"],"cidrs":["10.0.0.0/8"]})");
        repeated("split", [&](int n) {
            Served listed{service, QStringLiteral("/api/split")};
            Served written{service, QStringLiteral("/api/split"), "POST"};
            QStringList sites;
            for (int i = 0; i < n; ++i)
                sites.append(
                    QStringLiteral("site%1.example%2.ru").arg(i, 5, 10, QLatin1Char('0')).arg(i % 97));
            const auto body = [&] {
                return QJsonDocument(
                           QJsonObject{{"enabled", true}, {"domains", QJsonArray::fromStringList(sites)}})
                    .toJson(QJsonDocument::Compact);
            };
            listed.set(body());
            // Without the row in the middle; then with 1 % of the entries others.
            sites.removeAt(n / 2);
            const QByteArray removed = body();
            for (int i = 0; i < sites.size(); i += 100)
                sites[i] = sites.at(i) + QStringLiteral(".new");
            const QByteArray changed = body();
            sites = {};

            Figures f;
            const double rss = rssMb(), heap = heapMb();
            auto* view = new SplitView(core);
            SplitTunnel& tunnel = view->tunnel();
            QWidget* frame = quibScreen(view, model);
            frame->resize(420, 760);
            f.show = spin(stall, [&] {
                if (!frame->isVisible())
                    frame->show();
                return tunnel.policy().has_value() && !tunnel.own().busy() && core.openExchanges() == 0;
            });
            f.showStall = stall.worst;
            if (tunnel.own().rowCount() != n)
                std::printf("split: the list did not arrive\n");

            // A write answered with `reply`, from the change to the reply on screen.
            const auto answered = [&](const QByteArray& reply, std::function<void()> change, double& spent,
                                      double& worst) {
                written.set(reply);
                const int ended = tunnel.writesEnded();
                bool started = false;
                // Until the reply's rows are on screen: a long list is compared aside.
                spent = spin(stall, [&] {
                    if (!std::exchange(started, true))
                        change();
                    return tunnel.writesEnded() > ended && core.openExchanges() == 0 && !tunnel.own().busy();
                });
                worst = stall.worst;
            };
            // The delete button of a row in the middle: the row's own delete action.
            answered(
                removed,
                [&] {
                    QuibList* own = view->parts().ownList;
                    own->trigger(n / 2, own->rowActions(n / 2).value(0));
                },
                f.flip, f.flipStall);
            // A reply in which 1 % of the entries are others.
            answered(
                changed, [&] { tunnel.save(*tunnel.split()); }, f.changed, f.changedStall);
            answered(
                changed, [&] { tunnel.save(*tunnel.split()); }, f.same, f.sameStall);
            f.rss = rssMb() - rss;
            f.heap = heapMb() - heap;
            delete frame;
            return f;
        });
    }

    // ---- notices: the screen opens, loads the feed and marks it seen ----
    if (runs("notices")) {
        Served served{service, QStringLiteral("/api/notices")};
        // One load of the feed, as the 300-s poll or a reopened screen asks for it.
        const auto reload = [&] {
            bool started = false, loaded = false;
            return spin(stall, [&] {
                if (!std::exchange(started, true))
                    AppModel::detach(benchLoadNotices(&model, &loaded));
                return loaded;
            });
        };
        repeated("notices", [&](int n) {
            // Each round starts from an empty feed, as a fresh client would.
            served.set(noticesBody({}));
            reload();
            QJsonArray list;
            for (int i = 0; i < n; ++i)
                list.append(benchNotice(i, QString()));
            served.set(noticesBody(list));
            // 1 % of the notices take a new title.
            for (int i = 0; i < n; i += 100)
                list.replace(i, benchNotice(i, QStringLiteral(" (изменено)")));
            const QByteArray changed = noticesBody(list);
            list = {};

            Figures f;
            const double rss = rssMb(), heap = heapMb();
            auto* view = new NoticesView(model);
            QWidget* frame = quibScreen(view, model);
            frame->resize(420, 760);
            f.show = spin(stall, [&] {
                if (!frame->isVisible())
                    frame->show();
                return view->list()->count() == n && model.unreadNotices() == 0;
            });
            f.showStall = stall.worst;

            // The read tab and back: every card changes its button.
            bool flipped = false;
            f.flip = spin(stall, [&] {
                if (!std::exchange(flipped, true)) {
                    view->setTab(1);
                    view->setTab(0);
                }
                return view->list()->count() == n;
            });
            f.flipStall = stall.worst;

            served.set(changed);
            f.changed = reload();
            f.changedStall = stall.worst;
            f.same = reload();
            f.sameStall = stall.worst;
            f.rss = rssMb() - rss;
            f.heap = heapMb() - heap;
            delete frame;
            return f;
        });
    }
    return 0;
}
