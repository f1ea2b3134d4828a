/*
 * Sends one report through Core, which must outlive the returned task.
 */
#include "bugreport.h"

#include "core/core.h"

namespace BugReport {

QCoro::Task<BugResult> send(Core& core, BugRequest request)
{
    co_return co_await core.send<BugResult>(Endpoints::bugReport, std::move(request));
}

} // namespace BugReport
