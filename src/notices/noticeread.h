#pragma once
// Reading the feed's reply into the sorted list: a small reply at once, a large one on a
// thread of its own, so that a long feed never holds the GUI thread.

#include "notice.h"

#include "core/replydigest.h"

#include <QByteArray>
#include <QCoroTask>

#include <optional>

namespace NoticeRead {

// A reply is told from the last good one by its digest, not by its kept bytes.
using Digest = ReplyDigest;

// The notices of a reply, newest first; none for JSON null or a reply that is no feed.
std::optional<QList<Notice>> sorted(const QByteArray& reply);

struct Read
{
    Digest digest;                        // of the reply read
    bool same = false;                    // the reply is the one `last` was taken of; nothing was read
    std::optional<QList<Notice>> notices; // as sorted() gives them, unless same
};
// Tells the reply from the last good one and, when it differs, reads it; a large reply
// is hashed and read on a worker thread, and the caller resumes on its own. Each notice
// equal to the one at its place in `previous` takes that one's data, so a reload that
// changes a few notices keeps one copy of the others' texts, and comparing the lists
// finds the kept ones equal at once.
QCoro::Task<Read> readAside(QByteArray reply, std::optional<Digest> last, QList<Notice> previous = {});

} // namespace NoticeRead
