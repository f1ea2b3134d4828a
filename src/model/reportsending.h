#pragma once
// Sending a problem report from a screen: the form and the crash banner share it.

#include "core/account.h"

#include <QCoroTask>
#include <QPointer>

class AppModel;

// Sends the report and, once the service has answered, reads the status again (it tells
// whether a crash is still waiting for its report). A failure to reach the service comes
// back as an unsent result whose error is that failure's text. Safe when the model goes
// meanwhile: then nothing is read again.
QCoro::Task<BugResult> sendReport(QPointer<AppModel> model, BugRequest request);
