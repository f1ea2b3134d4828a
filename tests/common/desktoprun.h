#pragma once
// Runs test functions of the current test program again in a child on a desktop of its
// own: a virtual X display and a session bus, for what the offscreen run cannot show (a
// tray host, the accessibility bus). The child's output is passed on as it comes. The run
// is bounded: past its limit the child, its display, its buses and whatever they started
// are stopped, and the test fails there, well before ctest's own limit would stop this
// program with the child left running.

#include <QSize>
#include <QStringList>

#include <chrono>

namespace quib::tests {

// Every run on the virtual desktop ends within this, its start included, and 30 s more for
// a child that overran to say where it was. A whole child of tst_atspi takes seconds, and
// under a loaded sanitizer build well under a minute; ctest gives a test 300 s.
inline constexpr std::chrono::seconds desktopRunLimit{150};

struct DesktopRun
{
    // The test program and its arguments: ownCommand() and the test functions to run.
    QStringList command;
    // Added to the child's environment, as "NAME=value".
    QStringList environment;
    QSize screen{1280, 900};
    std::chrono::milliseconds limit = desktopRunLimit;
};

// Call from a test function, as its last step: skips it where the machine has no virtual
// display server or session bus, and fails it when the child fails, crashes or outlives
// its limit. Nothing the run started is left behind.
void runOnVirtualDesktop(const DesktopRun& run);

} // namespace quib::tests
