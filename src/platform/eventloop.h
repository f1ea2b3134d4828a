#pragma once
// Which event loop a program of ours runs.
//
// Where glib is present Qt runs glib's main loop by default, and that loop writes to its
// wake-up descriptor once for every event posted to the GUI thread: one status report
// posts a dozen, each a system call. Qt's own loop writes once until it has woken, and
// its poll skips glib's per-iteration bookkeeping. D-Bus runs on a thread of Qt's own, and
// the one GTK window we could show, a desktop's file dialog, gives way to Qt's (the
// overrides screen's picker), so both programs ask for Qt's loop unless the environment
// has chosen.
#include <QtGlobal>

namespace EventLoop {
// Call before the application object exists; it reads the choice while it starts.
// Returns whether the environment was changed.
inline bool preferQtLoop()
{
    if (!qEnvironmentVariableIsEmpty("QT_NO_GLIB"))
        return false;
    qputenv("QT_NO_GLIB", "1");
    return true;
}

// Once the application exists: programs we start make their own choice.
inline void restoreEnvironment(bool changed)
{
    if (changed)
        qunsetenv("QT_NO_GLIB");
}
} // namespace EventLoop
