#pragma once
// Reading a large reply without holding the GUI thread: a small one is read at once, a
// large one on the reading worker, and the caller resumes on its own thread with the
// result, or with what the work threw. The work gets values (the reply, copies) and
// returns a value: it must not touch objects that live on the caller's thread, and
// nothing it builds is seen by the caller before it has returned.

#include <QByteArray>
#include <QCoroTask>

class QThreadPool;

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace Aside {

// Replies from this size on are read off the caller's thread.
inline constexpr qsizetype from = 100 * 1024;

namespace detail {
// Runs `job` on the worker and resumes the awaiting coroutine, on its thread, once it has run.
QCoro::Task<> start(std::function<void()> job);
} // namespace detail

// A pool of one thread: jobs run in the order they came, and painting's use of the global
// pool never waits behind a long one.
QThreadPool* newSerialPool();

// Runs `job` on `pool` and resumes the awaiting coroutine, on its thread, once it has run.
QCoro::Task<> startOn(QThreadPool& pool, std::function<void()> job);

// Starts a job on a worker and resumes the awaiting coroutine once it has run.
using Starter = QCoro::Task<> (*)(std::function<void()>);

// Runs `work` here when `size` is small, else through `starter` (by default on the
// reading worker).
template <typename R>
QCoro::Task<R> run(qsizetype size, std::function<R()> work, Starter starter = &detail::start)
{
    if (size < from)
        co_return work();
    // Shared with the job, so that it never reaches into a frame that is gone.
    struct State
    {
        std::function<R()> work;
        std::optional<R> out;
        std::exception_ptr error;
    };
    auto state = std::make_shared<State>(State{std::move(work), std::nullopt, nullptr});
    // Built before the co_await: g++ 12 destroys a temporary inside one twice.
    std::function<void()> job = [state] {
        try {
            state->out.emplace(state->work());
        } catch (...) {
            state->error = std::current_exception();
        }
    };
    co_await starter(std::move(job));
    if (state->error)
        std::rethrow_exception(state->error);
    co_return std::move(*state->out);
}

} // namespace Aside
