#include "bugreport.h"

#include "core/core.h"
#include "core/l10n.h"

namespace BugReport {

QCoro::Task<BugResult> send(Core& core, BugRequest request)
{
    co_return co_await core.send<BugResult>(QStringLiteral("POST"), path, std::move(request), timeout);
}


} // namespace BugReport
