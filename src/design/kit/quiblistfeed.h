#pragma once
// Reading a list's reply without holding the GUI thread: a small reply is read at once,
// a large one on a worker thread of its own, and the caller resumes on its thread with
// the result. The work must not touch widgets or objects that live on the GUI thread;
// it gets values (the reply, a copy of the current list) and returns a value.

#include "core/jsoncodec.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>

#include <algorithm>

#include <functional>
#include <memory>
#include <optional>

namespace QuibListFeed {
// Replies from this size on are read off the GUI thread.
inline constexpr qsizetype asideFrom = 100 * 1024;

// A reply's body as it came: Core::send<Body> hands it over unread, for run() to read.
struct Body
{
    QByteArray bytes;
};

// Runs `work` here when `size` is small, else on the list worker.
template <typename R>
QCoro::Task<R> run(qsizetype size, std::function<R()> work);

// Runs of rows [first, last] that differ between two lists, by position, over the
// length both have.
template <typename T>
QList<std::pair<int, int>> changedRuns(const QList<T>& before, const QList<T>& after)
{
    QList<std::pair<int, int>> runs;
    const qsizetype common = std::min(before.size(), after.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (before.at(i) == after.at(i))
            continue;
        if (!runs.isEmpty() && runs.last().second == int(i) - 1)
            runs.last().second = int(i);
        else
            runs.append({int(i), int(i)});
    }
    return runs;
}

namespace detail {
// Starts `job` on the worker and resumes the awaiting coroutine once it has run.
QCoro::Task<> aside(std::function<void()> job);
} // namespace detail

template <typename R>
QCoro::Task<R> run(qsizetype size, std::function<R()> work)
{
    if (size < asideFrom)
        co_return work();
    // Shared with the job, so that it never reaches into a frame that is gone.
    struct State
    {
        std::function<R()> work;
        std::optional<R> out;
    };
    auto state = std::make_shared<State>(State{std::move(work), std::nullopt});
    // Built before the co_await: g++ 12 destroys a temporary inside one twice.
    std::function<void()> job = [state] { state->out.emplace(state->work()); };
    co_await detail::aside(std::move(job));
    co_return std::move(*state->out);
}
} // namespace QuibListFeed

template <>
inline QuibListFeed::Body decodeJson<QuibListFeed::Body>(const QByteArray& text)
{
    return QuibListFeed::Body{text};
}
