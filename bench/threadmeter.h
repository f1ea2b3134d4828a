#pragma once
// What the benchmarks measure of the process: CPU time and context switches (wake-ups),
// per thread, and the demo service on a thread of its own so that its share can be
// taken out of the client's.

#include "common/testsupport.h"
#include "fakeservice/demoservice.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace bench {

inline double secondsOf(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

inline double processCpu()
{
    return secondsOf(CLOCK_PROCESS_CPUTIME_ID);
}

// One thread as /proc shows it.
struct ThreadSample
{
    QString name;
    double cpu = 0;   // seconds on a CPU
    qint64 wakes = 0; // context switches, voluntary or not
};

// Every thread of the process, by thread id.
inline QHash<int, ThreadSample> threadSamples()
{
    QHash<int, ThreadSample> out;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        QFile sched(tasks.filePath(tid + QStringLiteral("/schedstat")));
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (!comm.open(QIODevice::ReadOnly) || !sched.open(QIODevice::ReadOnly) ||
            !status.open(QIODevice::ReadOnly))
            continue; // it has just ended
        ThreadSample t;
        t.name = QString::fromUtf8(comm.readAll().trimmed());
        t.cpu = sched.readAll().split(' ').value(0).toDouble() / 1e9;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches") || line.startsWith("nonvoluntary_ctxt_switches"))
                t.wakes += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        out.insert(tid.toInt(), t);
    }
    return out;
}

// What each thread did between two samples; a thread that began in between counts from
// zero, one that ended is missing.
inline QHash<int, ThreadSample> threadDelta(const QHash<int, ThreadSample>& before,
                                            const QHash<int, ThreadSample>& after)
{
    QHash<int, ThreadSample> out;
    for (auto it = after.begin(); it != after.end(); ++it) {
        ThreadSample d = *it;
        if (const auto b = before.find(it.key()); b != before.end()) {
            d.cpu -= b->cpu;
            d.wakes -= b->wakes;
        }
        out.insert(it.key(), d);
    }
    return out;
}

// The demo service on a thread of its own, as if it ran in its own process: the client
// talks to it over loopback as it would to the real one. Its status report is the one the
// benchmark sets (offline, connecting or connected), unless `demoStatus` asks for the
// demo's own.
class ServiceThread : public QThread
{
public:
    enum State { offline, connecting, connected };
    std::atomic<int> state{offline};
    bool demoStatus = false;
    QUrl base;
    int tid = 0;
    FakeService* fake = nullptr; // lives on the thread

    // Starts the service and returns once it listens.
    void startService()
    {
        start();
        m_ready.acquire();
    }
    ~ServiceThread() override
    {
        quit();
        wait();
    }

protected:
    void run() override
    {
        tid = int(::gettid());
        FakeService service;
        service.listen();
        service.setToken(ServiceFixture::token);
        // As the demo service run by hand: connections stay open between requests.
        service.setKeepAlive(true);
        DemoService demo(service);
        const QString since = QDateTime::currentDateTimeUtc().addSecs(-75).toString(Qt::ISODate);
        if (!demoStatus)
            service.on(Endpoints::status, [this, since](const FakeService::Request&) {
                const int now = state;
                QJsonObject s{{"connected", now == connected},
                              {"killSwitch", false},
                              {"loggedIn", true},
                              {"version", "1.0"},
                              {"state", now == connected    ? "connected"
                                        : now == connecting ? "connecting"
                                                            : "offline"}};
                if (now != offline) {
                    s.insert("profile", QStringLiteral("🇩🇪 Берлин"));
                    s.insert("pick", QStringLiteral("🇩🇪 Берлин"));
                }
                if (now == connected) {
                    s.insert("since", since);
                    s.insert("down", 123456789);
                    s.insert("up", 2345678);
                }
                return FakeService::Reply::json(QJsonDocument(s).toJson(QJsonDocument::Compact));
            });
        base = service.baseUrl();
        fake = &service;
        m_ready.release();
        exec();
        service.clearRoutes();
    }

private:
    QSemaphore m_ready;
};

} // namespace bench
