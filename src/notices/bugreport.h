#pragma once
// The problem report request, POST /api/bugreport, as the report form and the crash
// banner send it, and the text they show for a failed one.

#include "core/account.h"

#include <QCoroTask>

class Core;

namespace BugReport {

// Seconds the form and the banner wait for the service.
inline constexpr double timeout = 120;
inline const QString path = QStringLiteral("/api/bugreport");

// Sends the report; throws the service client's failure (a JSON null reply included).
QCoro::Task<BugResult> send(Core& core, BugRequest request);

} // namespace BugReport
