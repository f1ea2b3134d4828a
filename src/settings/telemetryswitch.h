#pragma once
// The connection-quality statistics setting: the value the user just chose is shown until
// its write and the status refresh after it have finished, then the service's again. A
// write runs to its end after its screen has gone.

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>

class AppModel;
class Core;

class TelemetrySwitch final : public QObject
{
    Q_OBJECT
public:
    TelemetrySwitch(AppModel& model, Core& core, QObject* parent = nullptr);

    // The value the user chose and the service has not yet confirmed.
    const std::optional<bool>& pending() const { return m_pending; }
    // What the switch shows: the pending value, else the service's, else on.
    bool shown() const;
    void set(bool on);

Q_SIGNALS:
    // What shown() gives may have changed.
    void changed();

private:
    static QCoro::Task<> write(QPointer<TelemetrySwitch> self, QPointer<AppModel> model, Core& core, bool on);

    AppModel& m_model;
    Core& m_core;
    std::optional<bool> m_pending;
};
