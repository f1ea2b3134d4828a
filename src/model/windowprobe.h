#pragma once
// Whether the app shows a window the user can work in, for the poll period.

// True when a top-level window is visible, not minimised and a normal window (not a
// menu, tool window, dialog or splash), which is what can become the main window.
bool appWindowOnScreen();
