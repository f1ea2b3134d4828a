#pragma once
// The section "Помощь" of the settings screen: support chat, problem report, doctor,
// active connections and site journal (other parts' screens), the connection-quality
// statistics switch, and the maker's site and legal pages in the browser. The switch
// shows what its TelemetrySwitch shows.

#include "settings/settingsscreens.h"

#include <QWidget>

#include <functional>

class QuibPlainButton;
class SettingsToggle;
class TelemetrySwitch;

namespace HelpTexts {
// The maker's site, opened by "Сайт и поддержка".
inline const QString site = QStringLiteral("https://quib.example/");
// The statistics row's subtitle, naming the site's domain; looked up.
QString telemetrySubtitle();
} // namespace HelpTexts

class HelpSection final : public QWidget
{
    Q_OBJECT
public:
    // `report` asks the settings screen to push the problem report.
    HelpSection(TelemetrySwitch& telemetry, const SettingsScreens& screens, std::function<void()> report,
                QWidget* parent = nullptr);

    TelemetrySwitch& telemetry() const { return m_telemetry; }

    struct Parts
    {
        SettingsToggle* telemetry = nullptr;
        QuibPlainButton* report = nullptr;
        // The three browser rows, in order.
        QList<QuibPlainButton*> web;
    };
    const Parts& parts() const { return m_parts; }

private:
    TelemetrySwitch& m_telemetry;
    Parts m_parts;
};
