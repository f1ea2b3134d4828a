#include "noticeread.h"

#include "core/aside.h"
#include "core/jsoncodec.h"


#include <memory>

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
std::optional<QList<Notice>> sortedLike(const QByteArray& reply, const QList<Notice>& previous)
{
    std::optional<QList<Notice>> out = sorted(reply);
    if (out) {
        const qsizetype common = std::min(out->size(), previous.size());
        for (qsizetype i = 0; i < common; ++i)
            if (out->at(i) == previous.at(i))
                (*out)[i] = previous.at(i);
    }
    return out;
}
} // namespace

QCoro::Task<std::optional<QList<Notice>>> sortedAside(QByteArray reply, QList<Notice> previous)
{
    const qsizetype size = reply.size();
    return Aside::run<std::optional<QList<Notice>>>(
        size, [reply = std::move(reply), previous = std::move(previous)] { return sortedLike(reply, previous); });
}

} // namespace NoticeRead
