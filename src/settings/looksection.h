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

class LookSection final : public QWidget
{
    Q_OBJECT
public:
    // `gallery` builds the style gallery the style row pushes.
    explicit LookSection(std::function<QWidget*()> gallery, QWidget* parent = nullptr);

    struct Parts
    {
        SettingsPicker* theme = nullptr;
        LiveLink* style = nullptr;
        // The reduced-graphics row, rebuilt when its subtitle changes.
        LiveRow* lite = nullptr;
    };
    const Parts& parts() const { return m_parts; }
    // The reduced-graphics switch as now built.
    SettingsToggle* liteRow() const;

private:
    void follow();

    Parts m_parts;
};
