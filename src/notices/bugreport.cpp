#include "bugreport.h"

#include "core/core.h"
#include "core/l10n.h"

namespace BugReport {

QCoro::Task<BugResult> send(Core& core, BugRequest request)
{
    co_return co_await core.send<BugResult>(QStringLiteral("POST"), path, std::move(request), timeout);
}

QString failureText()
{
    try {
        throw;
    } catch (const APIError& e) {
        return e.errorDescription();
    } catch (const DecodeError&) {
        return L(APIError::human(DecodeError::description()));
    } catch (const std::exception& e) {
        return L(APIError::human(QString::fromLocal8Bit(e.what())));
    }
}

} // namespace BugReport
