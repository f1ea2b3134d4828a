#include "appmodel.h"

#include "core/l10n.h"

#include <QPointer>

QString AppModel::failureText()
{
    try {
        throw;
    } catch (const APIError& e) {
        return L(APIError::human(e.message));
    } catch (const DecodeError&) {
        return L(APIError::human(DecodeError::description()));
    } catch (const std::exception& e) {
        return L(APIError::human(QString::fromLocal8Bit(e.what())));
    }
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
    if (!self)
        co_return;
    if (failure)
        setMessage(*failure);
    setBusy(false);
}
