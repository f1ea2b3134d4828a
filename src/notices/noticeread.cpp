#include "noticeread.h"

#include "core/jsoncodec.h"

#include <QCoroThread>
#include <QThread>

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
    if (reply.size() < asideFrom)
        co_return sortedLike(reply, previous);
    // Shared with the worker; the awaiting frame owns the thread until it has ended.
    auto out = std::make_shared<std::optional<QList<Notice>>>();
    std::unique_ptr<QThread> worker(
        QThread::create([out, reply, previous] { *out = sortedLike(reply, previous); }));
    worker->start();
    co_await qCoro(worker.get()).waitForFinished();
    worker->wait();
    co_return std::move(*out);
}

} // namespace NoticeRead
