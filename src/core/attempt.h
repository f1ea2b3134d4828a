#pragma once
// One exchange with the service whose failure a screen shows rather than handles: the
// reply, or the text of why there is none.

#include "core/core.h"
#include "core/currenterror.h"

#include <optional>

template <class T> struct Attempt
{
    std::optional<T> value;         // the reply, when the exchange succeeded
    std::optional<QString> failure; // otherwise the text shown for the failure
};

template <class T, class Body = Core::NoBody>
QCoro::Task<Attempt<T>> attempt(Core& core, QString method, QString path, Body body, double timeout,
                                qsizetype maxReply = HttpResponseParser::maxBodyBytes)
{
    Attempt<T> out;
    try {
        out.value = co_await core.send<T>(std::move(method), std::move(path), std::move(body), timeout, false,
                                          maxReply);
    } catch (const std::exception&) {
        out.failure = describeCurrentError();
    }
    co_return out;
}

// The same, to an entry of the endpoint table.
template <class T, class Body = Core::NoBody>
QCoro::Task<Attempt<T>> attempt(Core& core, const Endpoint& to, Body body = {}, const QString& query = {})
{
    return attempt<T>(core, to.methodName(), to.target(query), std::move(body), to.timeout, to.maxReply);
}
