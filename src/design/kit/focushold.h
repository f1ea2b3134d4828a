#pragma once
// A button that is disabled (or hidden) while it works keeps the keyboard near: the focus
// goes to what replaced it (when that can take it), else waits on a container around it
// instead of jumping to the next control, and comes back when the button can take it again.

#include <functional>

class QWidget;

namespace FocusHold {

// Gives `button` a hold; `replacedBy` says what took the button's place, if anything did.
// Where Qt's move on from the button runs through FocusScope::moveIn (the window's layers
// and dialogs), the hold takes the focus before Qt hands it on, so no other control has it
// even for a turn; elsewhere it comes back on the next turn.
void keepNear(QWidget* button, std::function<QWidget*()> replacedBy = {});

// Focus meant for `button` while it is out of reach (disabled or hidden while it works)
// goes where its hold would take it; false when `button` has no hold or the hold has
// nowhere near that shows.
bool focusInsteadOf(QWidget* button);

// Qt is moving the focus on from the focus widget because it was just disabled or hidden:
// when that is a held button, its hold takes the focus instead; true when it did.
bool interceptMoveOn();

} // namespace FocusHold
