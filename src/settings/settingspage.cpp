/*
 * Answers the settings screen from the model and the core, and runs its refresh as a coroutine
 * numbered by m_visit. arrive() and leave() both raise that number, and a running visitTask() that
 * finds it changed stops. The host name source is one static function, so setHostName() affects
 * all pages.
 */
#include "settingspage.h"

#include "core/core.h"
#include "model/appmodel.h"
#include "settings/telemetryswitch.h"

#include <QSysInfo>

namespace {
std::function<QString()>& hostNameSource()
{
    static std::function<QString()> source = [] { return QSysInfo::machineHostName(); };
    return source;
}
} // namespace

SettingsPage::SettingsPage(AppModel& model, Core& core, QObject* parent)
    : QObject(parent), m_model(model), m_core(core), m_telemetry(new TelemetrySwitch(model, core, this))
{
}

void SettingsPage::setHostName(std::function<QString()> source)
{
    hostNameSource() = source ? std::move(source) : [] { return QSysInfo::machineHostName(); };
}

QString SettingsPage::computerName() const
{
    const QString host = hostNameSource()();
    if (!host.isEmpty())
        return host;
    if (m_model.status().device)
        return *m_model.status().device;
    return QStringLiteral("—");
}

QString SettingsPage::serviceVersion() const
{
    return m_core.version;
}

void SettingsPage::arrive()
{
    auto task = visitTask(QPointer<SettingsPage>(this), QPointer<AppModel>(&m_model), ++m_visit);
    Q_UNUSED(task);
}

void SettingsPage::leave()
{
    ++m_visit;
}

QCoro::Task<> SettingsPage::visitTask(QPointer<SettingsPage> self, QPointer<AppModel> model, quint64 visit)
{
    // Checked after a wait, when the page or the model may be gone. If visit 1 is waiting for the
    // status and leave() makes m_visit 2, it ends without statusRead().
    const auto current = [&] { return self && model && self->m_visit == visit; };
    co_await model->refreshStatus();
    if (!current())
        co_return;
    Q_EMIT self->statusRead();
    co_await model->loadSettings();
    if (!current())
        co_return;
    co_await model->loadPolicy();
}
