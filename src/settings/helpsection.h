#pragma once
// The section "Помощь" of the settings screen: support chat, problem report, doctor,
// active connections and site journal (other parts' screens), the connection-quality
// statistics switch, and the maker's site and legal pages in the browser. The switch
// shows the value the user just chose until the write and the status refresh after it
// have finished, and then the service's.

#include "settings/settingsscreens.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppModel;
class Core;
class QuibPlainButton;
class SettingsToggle;

namespace HelpTexts {
// The maker's site, opened by "Сайт и поддержка".
inline const QString site = QStringLiteral("https://quib.example/");
// The statistics row's subtitle, naming the site's domain; looked up.
QString telemetrySubtitle();
} // namespace HelpTexts

class HelpSection : public QWidget
{
    Q_OBJECT
public:
    // `report` asks the settings screen to push the problem report.
    HelpSection(AppModel& model, Core& core, const SettingsScreens& screens, std::function<void()> report,
                QWidget* parent = nullptr);

    // The statistics value the user chose and the service has not yet confirmed.
    const std::optional<bool>& telemetryOn() const { return m_telemetryOn; }
    // What the switch shows: the pending value, else the service's, else on.
    bool telemetryShown() const;
    void setTelemetry(bool on);

    SettingsToggle* telemetryRow() const { return m_telemetry; }
    QuibPlainButton* reportRow() const { return m_report; }
    // The three browser rows, in order.
    const QList<QuibPlainButton*>& webRows() const { return m_web; }

private:
    static QCoro::Task<> writeTelemetry(QPointer<HelpSection> self, QPointer<AppModel> model, Core& core, bool on);

    AppModel& m_model;
    Core& m_core;
    std::optional<bool> m_telemetryOn;
    SettingsToggle* m_telemetry = nullptr;
    QuibPlainButton* m_report = nullptr;
    QList<QuibPlainButton*> m_web;
};
