#pragma once
// Reading the feed's reply into the sorted list: a small reply at once, a large one on a
// thread of its own, so that a long feed never holds the GUI thread.

#include "notice.h"

#include <QByteArray>
#include <QCoroTask>

#include <optional>

namespace NoticeRead {
// The notices of a reply, newest first; none for JSON null or a reply that is no feed.
std::optional<QList<Notice>> sorted(const QByteArray& reply);
// The same, on a worker thread when the reply is large; resumes on the caller's thread.
// Each notice equal to the one at its place in `previous` takes that one's data, so a
// reload that changes a few notices keeps one copy of the others' texts, and comparing
// the lists finds the kept ones equal at once.
QCoro::Task<std::optional<QList<Notice>>> sortedAside(QByteArray reply, QList<Notice> previous = {});
} // namespace NoticeRead
