/*
 * Turns a raw feed reply into a sorted list, or tells that it matches the last one. The digest is
 * compared first, and JSON is decoded only when it differs.
 */
#include "noticeread.h"

#include "core/aside.h"
#include "core/jsoncodec.h"

namespace NoticeRead {

std::optional<QList<Notice>> sorted(const QByteArray& reply)
{
    try {
        std::optional<NoticesBody> body = decodeJson<std::optional<NoticesBody>>(reply);
        if (!body)
            return std::nullopt;
        return sortedNewestFirst(std::move(body->notices));
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

namespace {
Read readLike(const QByteArray& reply, const std::optional<Digest>& last, const QList<Notice>& previous)
{
    Read out;
    // Set even when decoding then fails; the feed stores it only together with a list.
    out.digest = replyDigest(reply);
    if (last && *last == out.digest) {
        out.same = true;
        return out;
    }
    out.notices = sorted(reply);
    if (out.notices) {
        const qsizetype common = std::min(out.notices->size(), previous.size());
        // Matched by place: a new notice at the front shifts the others, which then keep their own
        // data.
        for (qsizetype i = 0; i < common; ++i)
            if (out.notices->at(i) == previous.at(i))
                (*out.notices)[i] = previous.at(i);
    }
    return out;
}
} // namespace

QCoro::Task<Read> readAside(QByteArray reply, std::optional<Digest> last, QList<Notice> previous)
{
    // Taken first, because the capture below moves the reply away.
    const qsizetype size = reply.size();
    // The reply and the list before go with the work and are let go of there.
    return Aside::run<Read>(size, [reply = std::move(reply), last, previous = std::move(previous)]() mutable {
        const QByteArray bytes = std::exchange(reply, {});
        const QList<Notice> before = std::exchange(previous, {});
        return readLike(bytes, last, before);
    });
}

} // namespace NoticeRead
