// Long lists from the service, on screen: the time the GUI thread spends to show each
// list, to take a poll that changes a few rows and one that changes none, the longest
// stretch the GUI thread was held, and the memory the rows cost.
// Run by hand: QT_QPA_PLATFORM=offscreen build/bench/bench_lists [rows=10000] [only=journal]

#include "benchvisits.h"
#include "threadmeter.h"

#include "design/kit/quiblist.h"
#include "model/appmodel.h"
#include "notices/views/noticesview.h"
#include "screen/quibscreen.h"
#include "core/detach.h"
#include "games/appsmodel.h"
#include "games/appsview.h"
#include "games/iconcache.h"
#include "traffic/connectionsview.h"
#include "traffic/sitejournalview.h"
#include "traffic/splitmodel.h"
#include "traffic/splitview.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLineEdit>
#include <QMutex>
#include <QRandomGenerator>

#include <cstdio>
#include <ctime>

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

void serve(bench::ServiceThread& thread, Served& served, const QString& path,
           const QString& method = QStringLiteral("GET"))
{
    QMetaObject::invokeMethod(
        thread.fake,
        [&thread, &served, path, method] {
            thread.fake->on(method.toLatin1(), path,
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

QJsonObject visit(QRandomGenerator& rng, int i, int sites)
{
    return benchVisit(rng, i / sites, i % sites);
}

// A feed of `rows` notices, newest first, one an hour back; every hundredth is important.
QJsonObject benchNotice(int i, const QString& titleTail)
{
    static const QDateTime start = QDateTime::currentDateTimeUtc();
    QJsonObject n{{"id", QStringLiteral("n%1").arg(i)},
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
    double show = 0, showStall = 0, changed = 0, changedStall = 0, same = 0, sameStall = 0, rss = 0;
    double keystroke = -1, keystrokeStall = 0;
    double flip = -1, flipStall = 0; // one row's switch or delete button, answered
};

void print(const char* name, int rows, const Figures& f)
{
    std::printf("%-12s %6d rows  show %7.1f ms (stall %6.1f)  1%% changed %6.1f ms (stall %6.1f)  "
                "unchanged %6.1f ms (stall %6.1f)  RSS +%5.1f MB",
                name, rows, f.show, f.showStall, f.changed, f.changedStall, f.same, f.sameStall, f.rss);
    if (f.keystroke >= 0)
        std::printf("  keystroke %6.1f ms (stall %6.1f)", f.keystroke, f.keystrokeStall);
    if (f.flip >= 0)
        std::printf("  flip %6.1f ms (stall %6.1f)", f.flip, f.flipStall);
    std::printf("\n");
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
    int rows = 10'000;
    QString only; // "only=journal" runs one list
    for (const QString& a : app.arguments()) {
        if (a.startsWith(QStringLiteral("rows=")))
            rows = a.mid(5).toInt();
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

    // ---- connections ----
    if (runs("connections")) {
        Served served;
        serve(service, served, QStringLiteral("/api/connections"));
        QRandomGenerator rng(7);
        QJsonArray list;
        for (int i = 0; i < rows; ++i)
            list.append(connection(rng, i));
        served.set(connections(list));

        Figures f;
        const double rss = rssMb();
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
        for (int i = 0; i < rows; i += 100) {
            QJsonObject c = list.at(i).toObject();
            c.insert("down", c.value("down").toInteger() + 4096);
            list.replace(i, c);
        }
        served.set(connections(list));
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
        f.rss = rssMb() - rss;
        print("connections", rows, f);
        delete frame;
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
        served.set(body());

        Figures f;
        const double rss = rssMb();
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

        for (int i = 0; i < rows; i += 100) {
            QJsonObject v = list.at(i).toObject();
            v.insert("count", v.value("count").toInteger() + 1);
            list.replace(i, v);
        }
        served.set(body());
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

        // The worst keystroke of a typed and erased query.
        f.keystroke = 0;
        for (const char* typed : {"s", "si", "sit", "site", "site1", "site12", "site1", "site", "", "203.0.1", ""}) {
            bool done = false;
            const double spent = spin(stall, [&] {
                if (!done)
                    view->searchField()->setText(QString::fromUtf8(typed));
                return std::exchange(done, true);
            });
            f.keystroke = std::max(f.keystroke, spent);
            f.keystrokeStall = std::max(f.keystrokeStall, stall.worst);
        }
        f.rss = rssMb() - rss;
        print("journal", rows, f);
        delete frame;
    }
    // ---- apps past the tunnel: every write's reply is the whole list ----
    if (runs("apps")) {
        Served listed, written;
        serve(service, listed, QStringLiteral("/api/apps"));
        serve(service, listed, QStringLiteral("/api/apps?refresh=1"));
        serve(service, written, QStringLiteral("/api/apps"), QStringLiteral("POST"));
        QJsonArray list;
        for (int i = 0; i < rows; ++i)
            list.append(benchApp(i));
        listed.set(benchApps(list));

        Figures f;
        const double rss = rssMb();
        IconCache icons(core);
        auto* view = new AppsView(core, icons);
        QWidget* frame = quibScreen(view, model);
        frame->resize(420, 760);
        f.show = spin(stall, [&] {
            if (!frame->isVisible())
                frame->show();
            return view->loaded() && core.openExchanges() == 0;
        });
        f.showStall = stall.worst;
        if (view->apps().size() != rows)
            std::printf("apps: the list did not arrive\n");

        // A write answered with `reply`, from the flip to the reply on screen.
        const auto answered = [&](const QByteArray& reply, double& spent, double& worst) {
            written.set(reply);
            const int ended = view->writesEnded();
            bool started = false;
            spent = spin(stall, [&] {
                if (!std::exchange(started, true))
                    detach(view->set(QStringLiteral("org.example.app1"), true));
                return view->writesEnded() > ended;
            });
            worst = stall.worst;
        };
        // The flipped app goes past the tunnel.
        QJsonObject one = list.at(1).toObject();
        one.insert("direct", true);
        list.replace(1, one);
        answered(benchApps(list), f.flip, f.flipStall);
        // 1 % of the apps change their second line.
        for (int i = 0; i < rows; i += 100) {
            QJsonObject a = list.at(i).toObject();
            a.insert("running", !a.value("running").toBool());
            list.replace(i, a);
        }
        answered(benchApps(list), f.changed, f.changedStall);
        answered(benchApps(list), f.same, f.sameStall);

        f.keystroke = 0;
        for (const char* typed : {"п", "пр", "при", "прил", "приложение 1", "приложение 12", "приложение 1", "", "app99", ""}) {
            bool done = false;
            const double spent = spin(stall, [&] {
                if (!done)
                    view->search()->setText(QString::fromUtf8(typed));
                return std::exchange(done, true);
            });
            f.keystroke = std::max(f.keystroke, spent);
            f.keystrokeStall = std::max(f.keystrokeStall, stall.worst);
        }
        f.rss = rssMb() - rss;
        print("apps", rows, f);
        delete frame;
    }

    // ---- split tunnelling: the own entries, written whole on every change ----
    if (runs("split")) {
        Served listed, written, policy;
        serve(service, listed, QStringLiteral("/api/split"));
        serve(service, policy, QStringLiteral("/api/policy"));
        serve(service, written, QStringLiteral("/api/split"), QStringLiteral("POST"));
        QStringList sites;
        for (int i = 0; i < rows; ++i)
            sites.append(QStringLiteral("site%1.example%2.ru").arg(i, 5, 10, QLatin1Char('0')).arg(i % 97));
        const auto body = [&] {
            return QJsonDocument(QJsonObject{{"enabled", true}, {"domains", QJsonArray::fromStringList(sites)}})
                .toJson(QJsonDocument::Compact);
        };
        listed.set(body());
        policy.set(R"({"domains":["gosuslugi.ru","sberbank.ru"],"cidrs":["10.0.0.0/8"]})");

        Figures f;
        const double rss = rssMb();
        auto* view = new SplitView(core);
        QWidget* frame = quibScreen(view, model);
        frame->resize(420, 760);
        f.show = spin(stall, [&] {
            if (!frame->isVisible())
                frame->show();
            return view->policy().has_value() && core.openExchanges() == 0;
        });
        f.showStall = stall.worst;
        if (view->ownModel().rowCount() != rows)
            std::printf("split: the list did not arrive\n");

        // A write answered with `reply`, from the change to the reply on screen.
        const auto answered = [&](std::function<void()> change, double& spent, double& worst) {
            written.set(body());
            const int ended = view->writesEnded();
            bool started = false;
            spent = spin(stall, [&] {
                if (!std::exchange(started, true))
                    change();
                return view->writesEnded() > ended && core.openExchanges() == 0;
            });
            worst = stall.worst;
        };
        // The delete button of a row in the middle.
        sites.removeAt(rows / 2);
        answered([&] { view->ownList()->trigger(rows / 2, QuibList::activateAction); }, f.flip, f.flipStall);
        // A reply in which 1 % of the entries are others.
        for (int i = 0; i < sites.size(); i += 100)
            sites[i] = sites.at(i) + QStringLiteral(".new");
        answered([&] { view->save(*view->split()); }, f.changed, f.changedStall);
        answered([&] { view->save(*view->split()); }, f.same, f.sameStall);
        f.rss = rssMb() - rss;
        print("split", rows, f);
        delete frame;
    }
    // ---- notices: the screen opens, loads the feed and marks it seen ----
    if (runs("notices")) {
        Served served;
        serve(service, served, QStringLiteral("/api/notices"));
        QJsonArray list;
        for (int i = 0; i < rows; ++i)
            list.append(benchNotice(i, QString()));
        served.set(noticesBody(list));

        Figures f;
        const double rss = rssMb();
        auto* view = new NoticesView(model);
        QWidget* frame = quibScreen(view, model);
        frame->resize(420, 760);
        f.show = spin(stall, [&] {
            if (!frame->isVisible())
                frame->show();
            return view->list()->count() == rows && model.unreadNotices() == 0;
        });
        f.showStall = stall.worst;

        // 1 % of the notices take a new title.
        for (int i = 0; i < rows; i += 100)
            list.replace(i, benchNotice(i, QStringLiteral(" (изменено)")));
        served.set(noticesBody(list));
        // One reload of the feed, as the 300-s poll or a reopened screen asks for it.
        const auto reload = [&] {
            bool started = false, loaded = false;
            return spin(stall, [&] {
                if (!std::exchange(started, true))
                    AppModel::detach(benchLoadNotices(&model, &loaded));
                return loaded;
            });
        };
        f.changed = reload();
        f.changedStall = stall.worst;
        f.same = reload();
        f.sameStall = stall.worst;
        f.rss = rssMb() - rss;
        print("notices", rows, f);
        delete frame;
    }
    return 0;
}
