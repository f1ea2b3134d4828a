#pragma once
// The problem report request as the report form and the crash banner send it.

#include "core/account.h"

#include <QCoroTask>

class Core;

namespace BugReport {

// Sends the report; throws the service client's failure (a JSON null reply included).
QCoro::Task<BugResult> send(Core& core, BugRequest request);

} // namespace BugReport
