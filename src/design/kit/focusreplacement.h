#pragma once
// What stands in for a control once it has gone (a list drawn again gives each row new
// controls): focus that would come back to the control goes to its stand-in instead.

#include <functional>

class QWidget;

namespace FocusReplacement {

// Names the stand-in for `control` (none when `replacement` is empty).
void set(QWidget* control, std::function<QWidget*()> replacement);
// The stand-in `control` names, to keep while the control itself may go; empty for none.
std::function<QWidget*()> of(const QWidget* control);

} // namespace FocusReplacement
