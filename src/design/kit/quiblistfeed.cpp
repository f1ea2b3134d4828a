#include "quiblistfeed.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <atomic>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace QuibListFeed::detail {

namespace {
// One thread for every list: replies are read in turn, and painting's use of the global
// pool never waits behind a long reply.
QThreadPool& pool()
{
    static QThreadPool* p = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(1);
        made->setExpiryTimeout(30'000);
        return made;
    }();
    return *p;
}
} // namespace

void post(std::function<void()> job)
{
    pool().start(std::move(job));
}

void dropAside(std::function<void()> drop)
{
    static std::atomic<int> waiting{0};
    ++waiting;
    post([drop = std::move(drop)]() mutable {
        drop = nullptr;
#ifdef __GLIBC__
        // A long list leaves thousands of small free blocks in the middle of the heap,
        // which the allocator would keep; hand their pages back, once per batch of drops.
        if (--waiting == 0)
            malloc_trim(0);
#else
        --waiting;
#endif
    });
}

QCoro::Task<> aside(std::function<void()> job)
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    // The coroutine frame holding the job's captures stays alive until `done` resumes it.
    pool().start([promise, job = std::move(job)] {
        job();
        promise->finish();
    });
    co_await done;
}

} // namespace QuibListFeed::detail
