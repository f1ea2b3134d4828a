/*
 * Looks through the application's top-level windows and stops at the first that qualifies.
 */
#include "windowprobe.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

bool appWindowOnScreen()
{
    // Without an application object there are no windows.
    if (!qGuiApp)
        return false;
    const QList<QWindow*> windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [](const QWindow* w) {
        return w->isVisible() && w->type() == Qt::Window && !(w->windowStates() & Qt::WindowMinimized);
    });
}
