#pragma once
// Whether the user's last input came from the keyboard or the pointer: a focus move the
// program makes shows the keyboard's ring only after a key.

#include <Qt>

namespace InputModality {

// Starts following the user's input (an application-wide event filter); harmless to call
// again.
void follow();
// The reason a programmatic focus move gives: a keyboard one (so the ring shows) when the
// user's last input was a key, else none.
Qt::FocusReason focusReason();

} // namespace InputModality
