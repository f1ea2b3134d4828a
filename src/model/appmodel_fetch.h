#pragma once
// The model's own reads (for its .cpp files only): the service client is not part of
// what the screens see of the model.

#include "appmodel.h"
#include "core/core.h"

template <class T> QCoro::Task<std::optional<T>> AppModel::fetchOrSay(Endpoint from, QString query)
{
    QPointer<AppModel> self(this);
    std::optional<T> value;
    std::optional<QString> failure;
    try {
        value = co_await m_core.send<T>(from, Core::NoBody{}, query);
    } catch (const std::exception&) {
        failure = failureText();
    }
    if (!self)
        co_return std::nullopt;
    if (failure)
        setMessage(*failure);
    co_return value;
}
