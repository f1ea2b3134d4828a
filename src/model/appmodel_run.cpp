/*
 * Runs an action as a coroutine between setBusy(true) and setBusy(false), and puts a failure's
 * text on the message line.
 */
#include "appmodel.h"

#include "core/core.h"
#include "core/currenterror.h"

#include <QPointer>

QString AppModel::failureText()
{
    return describeCurrentError();
}

QCoro::Task<> AppModel::run(Body body)
{
    QPointer<AppModel> self(this);
    setBusy(true);
    setMessage(std::nullopt);
    std::optional<QString> failure;
    try {
        co_await body();
    } catch (const std::exception&) {
        failure = failureText();
    }
    // The model can be destroyed during the wait, so its members are touched only after this
    // check.
    if (!self)
        co_return;
    if (failure)
        setMessage(*failure);
    setBusy(false);
}
