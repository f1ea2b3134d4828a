#pragma once
// The kit every settings-like screen is built from: titled glass sections holding rows
// of a few kinds that share one geometry (32-pt icon plate, 12 pt gap, 14 pt sides).
// All texts are display keys, looked up here.
//
// Rows that show a caller's value (toggle, choice, picker) read it through a getter:
// after their own action they re-read every such row in the window, and screens call
// refresh() when their model changes, so a value the caller refuses springs back.

#include "design/kit/quibchoice.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QuibPlainButton;
class SettingsChoice;
class SettingsDivider;
class SettingsError;
class SettingsIcon;
class SettingsInfo;
class SettingsPicker;
class SettingsRowLabel;
class SettingsSection;
class SettingsToggle;

namespace SettingsRows {

SettingsSection* section(const QString& title, const QString& icon,
                         const std::optional<QString>& note = std::nullopt,
                         const QList<QWidget*>& content = {});
SettingsRowLabel* rowLabel(const QString& title, const QString& subtitle, const QString& icon,
                           bool chevron = false, bool action = false);
// A row that pushes the screen `to` builds when followed.
QuibPlainButton* link(const QString& title, const QString& subtitle, const QString& icon,
                      std::function<QWidget*()> to);
SettingsToggle* toggle(const QString& title, const QString& subtitle, const QString& icon,
                       std::function<bool()> value, std::function<void(bool)> set);
SettingsInfo* info(const QString& title, const QString& value, const QString& icon);
SettingsIcon* icon(const QString& glyph, bool lit);
SettingsChoice* choice(const QString& title, const std::optional<QString>& subtitle,
                       std::function<bool()> selected, std::function<void()> pick);
SettingsPicker* picker(const QString& title, const QString& icon, std::function<QString()> value,
                       const QList<QuibChoiceOption>& options, std::function<void(QString)> set);
SettingsError* errorText(const std::optional<QString>& text);
SettingsDivider* divider();

// A button whose label is a kit row reads as one element: the title as its name, the
// subtitle as its description (display keys).
void describeRow(QAbstractButton* button, const QString& title, const QString& subtitle);

// Re-reads every value-showing row under `root` (and root itself).
void refresh(QWidget* root);
// Sends a push request (NavStack::PushEvent) from `from` up its parents; false when nobody
// took it.
bool push(QWidget* from, std::function<QWidget*()> build);

} // namespace SettingsRows
