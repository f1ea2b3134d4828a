#pragma once
// The reduced-graphics decision for a stored choice: 1 on, 0 (or any other value
// of 0 or more) off, negative automatic.

#include <QtGlobal>

class DesktopProbes;
class UserDefaults;

namespace LiteChoice {
// Machines below this much memory draw the reduced look in automatic mode.
inline constexpr quint64 memoryLimit = 4ull * 1024 * 1024 * 1024;

// Automatic mode reads the low-power state and the memory size now.
bool resolve(qint64 choice, bool reduceMotion);
bool resolve(qint64 choice, bool reduceMotion, const DesktopProbes& desktop);

// The choice under "liteGraphics", automatic (-1) when absent.
qint64 stored(const UserDefaults& defaults);
} // namespace LiteChoice
