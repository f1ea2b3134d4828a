/*
 * Holds the user's choice in m_pending while a detached coroutine sends it, so shown() answers at
 * once. When the coroutine ends, the choice is dropped and shown() follows the model's status
 * again. The coroutine guards the switch and the model with QPointer but takes core by reference,
 * so core must outlive the write.
 */
#include "telemetryswitch.h"

#include "core/account.h"
#include "core/core.h"
#include "model/appmodel.h"

#include <QJsonObject>

TelemetrySwitch::TelemetrySwitch(AppModel& model, Core& core, QObject* parent)
    : QObject(parent), m_model(model), m_core(core)
{
    connect(&m_model, &AppModel::statusChanged, this, &TelemetrySwitch::changed);
}

bool TelemetrySwitch::shown() const
{
    if (m_pending)
        return *m_pending;
    return m_model.status().telemetry.value_or(true);
}

void TelemetrySwitch::set(bool on)
{
    m_pending = on;
    Q_EMIT changed();
    AppModel::detach(write(QPointer<TelemetrySwitch>(this), QPointer<AppModel>(&m_model), m_core, on));
}

QCoro::Task<> TelemetrySwitch::write(QPointer<TelemetrySwitch> self, QPointer<AppModel> model, Core& core,
                                     bool on)
{
    const QJsonObject body{{QStringLiteral("enabled"), on}};
    try {
        co_await core.send<OkBody>(Endpoints::telemetry, body);
    } catch (const std::exception&) {
        // A failed write says nothing: the switch settles on the service's value below.
    }
    if (model)
        co_await model->refreshStatus();
    if (!self)
        co_return;
    // Cleared after the refresh; done earlier, shown() would briefly fall back to the old status.
    self->m_pending.reset();
    Q_EMIT self->changed();
}
