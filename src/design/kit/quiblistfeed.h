#pragma once
// Reading a list's reply without holding the GUI thread: a small reply is read at once,
// a large one on a worker thread of its own, and the caller resumes on its thread with
// the result. The work must not touch widgets or objects that live on the GUI thread;
// it gets values (the reply, a copy of the current list) and returns a value.

#include "core/aside.h"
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
inline constexpr qsizetype asideFrom = Aside::from;

// A reply's body as it came: Core::send<Body> hands it over unread, for run() to read.
struct Body
{
    QByteArray bytes;
};

// Runs `work` here when `size` is small, else on the list worker.
template <typename R> QCoro::Task<R> run(qsizetype size, std::function<R()> work);

namespace detail {
// Starts `job` on the worker and resumes the awaiting coroutine once it has run.
QCoro::Task<> aside(std::function<void()> job);
// Runs `job` on the worker; nobody waits for it.
void post(std::function<void()> job);

// Calls `same(i)` for each row equal in both lists, by position, over the length both
// have, and returns the runs [first, last] of the others.
template <typename T, typename Same>
QList<std::pair<int, int>> runsOf(const QList<T>& before, const QList<T>& after, Same same)
{
    QList<std::pair<int, int>> runs;
    const qsizetype common = std::min(before.size(), after.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (before.at(i) == after.at(i)) {
            same(i);
            continue;
        }
        if (!runs.isEmpty() && runs.last().second == int(i) - 1)
            runs.last().second = int(i);
        else
            runs.append({int(i), int(i)});
    }
    return runs;
}
} // namespace detail

// Runs of rows [first, last] that differ between two lists, by position, over the
// length both have; besides, each row of `after` equal to its row in `before` takes that
// row's data, so the rows kept share their texts with the list shown, and letting go
// of that list frees only the rows that changed.
template <typename T> QList<std::pair<int, int>> shareRuns(const QList<T>& before, QList<T>& after)
{
    return detail::runsOf(before, after, [&](qsizetype i) { after[i] = before.at(i); });
}

// Lets go of `value` on the list worker: the thousands of small blocks of a long list
// that was replaced are freed there, not on the GUI thread. `value` may share data with
// what the GUI thread keeps (implicitly shared Qt values count their users atomically).
template <typename T> void release(T value)
{
    // The job holds the only reference, so the value always dies on the worker.
    detail::post([held = std::make_shared<T>(std::move(value))]() mutable { held.reset(); });
}

template <typename R> QCoro::Task<R> run(qsizetype size, std::function<R()> work)
{
    return Aside::run<R>(size, std::move(work), &detail::aside);
}
} // namespace QuibListFeed

template <> inline QuibListFeed::Body decodeJson<QuibListFeed::Body>(const QByteArray& text)
{
    return QuibListFeed::Body{text};
}
