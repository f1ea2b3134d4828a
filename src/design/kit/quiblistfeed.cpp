#include "quiblistfeed.h"

#include <QThreadPool>

#include <memory>

namespace QuibListFeed::detail {

namespace {
// One thread for every list: replies are read, planned and freed in turn.
QThreadPool& pool()
{
    static QThreadPool* const p = Aside::newSerialPool();
    return *p;
}
} // namespace

void post(std::function<void()> job)
{
    pool().start(std::move(job));
}

QCoro::Task<> aside(std::function<void()> job)
{
    return Aside::startOn(pool(), std::move(job));
}

} // namespace QuibListFeed::detail
