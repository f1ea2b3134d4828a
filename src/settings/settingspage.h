#pragma once
// What the settings screen reads and asks of the service, without its widgets: each
// visit refreshes the status, then the settings, then the policy (a later visit stops an
// earlier one's sequence); the computer's name and the service's version for the app
// section; and the statistics switch of the help section.

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

class AppModel;
class Core;
class TelemetrySwitch;

class SettingsPage final : public QObject
{
    Q_OBJECT
public:
    SettingsPage(AppModel& model, Core& core, QObject* parent = nullptr);

    // The name of this computer; tests replace it. An empty result means none.
    static void setHostName(std::function<QString()> source);

    // The computer's name as the row shows it: the system's, else the service's device
    // name, else "—".
    QString computerName() const;
    // The service version last seen in a status report; empty before one.
    QString serviceVersion() const;

    TelemetrySwitch& telemetry() const { return *m_telemetry; }

    // The screen was shown: the visit's sequence starts.
    void arrive();
    // The screen was hidden: the visit's sequence stops after the step under way.
    void leave();

Q_SIGNALS:
    // The visit's status refresh is over; the version comes with it.
    void statusRead();

private:
    static QCoro::Task<> visitTask(QPointer<SettingsPage> self, QPointer<AppModel> model, quint64 visit);

    AppModel& m_model;
    Core& m_core;
    TelemetrySwitch* m_telemetry;
    // Each showing is one visit.
    quint64 m_visit = 0;
};
