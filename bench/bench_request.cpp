// What one exchange with the service costs the client: a status poll (GET /api/status,
// decoded) and a raw read (GET /api/own), each asked for one after another against the
// demo service on a thread of its own. Reports CPU microseconds per request on the GUI
// thread and on the rest of the client (Qt's network thread), and wake-ups per request.
// Run by hand: build/bench/bench_request [requests]

#include "threadmeter.h"

#include "core/core.h"
#include "core/status.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {
template <class Ask> void measure(const char* name, int n, const bench::ServiceThread& service, Ask ask)
{
    const auto before = bench::threadSamples();
    const double cpu0 = bench::processCpu();
    bool done = false;
    QCoro::Task<> run = [&]() -> QCoro::Task<> {
        for (int i = 0; i < n; ++i)
            co_await ask();
        done = true;
        QCoreApplication::quit();
    }();
    if (!done)
        QCoreApplication::exec();
    const double cpu = bench::processCpu() - cpu0;
    const auto delta = bench::threadDelta(before, bench::threadSamples());
    const bench::ThreadSample gui = delta.value(int(::getpid()));
    const bench::ThreadSample svc = delta.value(service.tid);
    qint64 wakes = 0;
    for (auto it = delta.begin(); it != delta.end(); ++it)
        if (it.key() != service.tid)
            wakes += it->wakes;
    std::printf("%-22s %10.1f %10.1f %10.1f %10.1f %10.1f\n", name, (cpu - svc.cpu) / n * 1e6,
                gui.cpu / n * 1e6, (cpu - svc.cpu - gui.cpu) / n * 1e6, double(wakes) / n, svc.cpu / n * 1e6);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;
    bench::ServiceThread service;
    service.startService();
    TokenFile tokenFile;
    tokenFile.write(ServiceFixture::token + '\n');
    Core core(service.base, tokenFile.path());
    std::printf("%-22s %10s %10s %10s %10s %10s\n", "request", "client µs", "gui µs", "other µs", "wakes",
                "svc µs");
    for (int round = 0; round < 2; ++round) { // the first round warms up
        measure("status (decoded)", n, service, [&]() -> QCoro::Task<> {
            co_await core.send<std::optional<Status>>(QStringLiteral("GET"), Endpoints::status.target(),
                                                      Core::NoBody{}, 90);
        });
        measure("own servers (raw)", n, service,
                [&]() -> QCoro::Task<> { co_await core.data(QStringLiteral("/api/own"), 10); });
    }
    return 0;
}
