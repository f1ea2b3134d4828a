#pragma once
// The seven looks of the power control, stored under "switchStyle" by their text.
#include "platform/preferences.h"

#include <QList>
#include <QString>
#include <optional>

enum class SwitchStyle { classic, hoodie, breaker, toggle, ignition, vault, slider };

namespace SwitchStyles {
inline const QString& key = Prefs::switchStyle.key;

// Every style in gallery order.
QList<SwitchStyle> allCases();
QString rawValue(SwitchStyle style);
// Exact, case-sensitive; any other text names no style.
std::optional<SwitchStyle> fromRawValue(const QString& text);
// What readers draw for a stored text: the named style, else classic.
SwitchStyle resolve(const std::optional<QString>& stored);
// Display keys (Russian text).
QString title(SwitchStyle style);
QString description(SwitchStyle style);
} // namespace SwitchStyles
