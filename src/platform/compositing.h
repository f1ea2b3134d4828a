#pragma once
// Whether the desktop blends windows (a compositing manager runs). Without one an X11
// window's transparent pixels show black, so a window that is not a rectangle (a popover
// with round corners and an arrow) cuts itself to its shape instead. Tests set the answer.

#include <optional>

class QScreen;

namespace Compositing {

// True where the platform always blends (Wayland, offscreen) and on X11 while the screen's
// compositing manager selection has an owner.
bool active(const QScreen* screen);
// Pins the answer, or with nullopt asks the desktop again.
void setOverride(std::optional<bool> active);

} // namespace Compositing
