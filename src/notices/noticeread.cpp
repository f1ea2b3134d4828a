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

QCoro::Task<std::optional<QList<Notice>>> sortedAside(QByteArray reply)
{
    if (reply.size() < asideFrom)
        co_return sorted(reply);
    // Shared with the worker; the awaiting frame owns the thread until it has ended.
    auto out = std::make_shared<std::optional<QList<Notice>>>();
    std::unique_ptr<QThread> worker(QThread::create([out, reply] { *out = sorted(reply); }));
    worker->start();
    co_await qCoro(worker.get()).waitForFinished();
    worker->wait();
    co_return std::move(*out);
}

} // namespace NoticeRead
