#include "appmodel.h"

#include "core/l10n.h"

#include <QPointer>

QCoro::Task<> AppModel::run(Body body)
{
    QPointer<AppModel> self(this);
    setBusy(true);
    setMessage(std::nullopt);
    std::optional<QString> failure;
    try {
        co_await body();
    } catch (const APIError& e) {
        failure = APIError::human(e.message);
    } catch (const DecodeError&) {
        failure = APIError::human(DecodeError::description());
    } catch (const std::exception& e) {
        failure = APIError::human(QString::fromLocal8Bit(e.what()));
    }
    if (!self)
        co_return;
    if (failure)
        setMessage(L(*failure));
    setBusy(false);
}
