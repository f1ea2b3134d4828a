#pragma once
// Reading the feed's reply into the sorted list: a small reply at once, a large one on a
// thread of its own, so that a long feed never holds the GUI thread.

#include "notice.h"

#include <QByteArray>
#include <QCoroTask>

#include <optional>

namespace NoticeRead {
// Replies from this size on are read off the calling thread.
inline constexpr qsizetype asideFrom = 100 * 1024;

// The notices of a reply, newest first; none for JSON null or a reply that is no feed.
std::optional<QList<Notice>> sorted(const QByteArray& reply);
// The same, on a worker thread when the reply is large; resumes on the caller's thread.
QCoro::Task<std::optional<QList<Notice>>> sortedAside(QByteArray reply);
} // namespace NoticeRead
