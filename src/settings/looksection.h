#pragma once
// The section "Вид" of the settings screen: the theme, the power switch's style and
// reduced graphics. Each row reads and writes one local preference; the parts of the
// client that draw read the same preferences and follow at once. Nothing goes to the
// service.

#include "design/kit/quibchoice.h"

#include <QWidget>

#include <functional>

class DesktopProbes;
class LiveLink;
class LiveRow;
class SettingsPicker;
class SettingsToggle;

namespace ThemeChoice {
// The theme options in the order the picker lists them.
const QList<QuibChoiceOption>& options();
} // namespace ThemeChoice

namespace LookTexts {
// The style row's subtitle for a stored style text: its title, "Классика" for an unknown text.
QString styleTitle(const QString& stored);
// The reduced-graphics row's subtitle, a display key.
QString liteSubtitle(qint64 choice, bool reduceMotion, const DesktopProbes& desktop);
inline const QString liteManual = QStringLiteral("Меньше эффектов и движения");
inline const QString liteAutomatic = QStringLiteral("Включено само по настройкам системы");
} // namespace LookTexts

class LookSection : public QWidget
{
    Q_OBJECT
public:
    // `gallery` builds the style gallery the style row pushes.
    explicit LookSection(std::function<QWidget*()> gallery, QWidget* parent = nullptr);

    SettingsPicker* themeRow() const { return m_theme; }
    LiveLink* styleRow() const { return m_style; }
    // The reduced-graphics switch as now built (its subtitle rebuilds it).
    SettingsToggle* liteRow() const;

private:
    void follow();

    SettingsPicker* m_theme;
    LiveLink* m_style;
    LiveRow* m_lite;
};
