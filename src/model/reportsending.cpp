/*
 * Sends a report through the model's core and turns a failed send into an unsent BugResult instead
 * of throwing.
 */
#include "reportsending.h"

#include "core/currenterror.h"
#include "model/appmodel.h"
#include "notices/bugreport.h"

QCoro::Task<BugResult> sendReport(QPointer<AppModel> model, BugRequest request)
{
    // With the model already gone, the unsent result carries no error text.
    if (!model)
        co_return BugResult{false, std::nullopt, std::nullopt, std::nullopt};
    std::optional<BugResult> reply;
    QString failure;
    try {
        reply = co_await BugReport::send(model->core(), std::move(request));
    } catch (const std::exception&) {
        failure = describeCurrentError();
    }
    if (!reply)
        co_return BugResult{false, std::nullopt, failure, std::nullopt};
    // Tested again, as the model may have been destroyed during the send.
    if (model)
        co_await model->refreshStatus();
    co_return *reply;
}
