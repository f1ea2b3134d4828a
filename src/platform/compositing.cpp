/*
 * Answers whether windows are blended: a pinned override wins, then a missing X11 connection
 * counts as blended, and otherwise the X server is asked who owns the compositing selection. Each
 * call asks anew, with up to two blocking round trips.
 */
#include "compositing.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {
std::optional<bool> g_override;

// The X screen the connection was opened on: the digits after the dot of $DISPLAY.
int defaultScreenNumber()
{
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype colon = display.lastIndexOf(':');
    // Searching from the colon skips dots in a host name: "a.b:0.1" gives 1, and ":0" has no dot
    // and gives 0.
    const qsizetype dot = display.indexOf('.', colon < 0 ? 0 : colon);
    return dot < 0 ? 0 : std::atoi(display.constData() + dot + 1);
}
} // namespace

namespace Compositing {

bool active(const QScreen*)
{
    if (g_override)
        return *g_override;
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true;
    // The compositing manager owns the selection _NET_WM_CM_S<screen> while it runs.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(defaultScreenNumber());
    // The reply is allocated by xcb and must be released with free().
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()), nullptr),
        &std::free);
    if (!atom)
        return true;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    // A failed owner query counts as not blended, unlike a failed atom query above.
    return owner && owner->owner != XCB_NONE;
}

void setOverride(std::optional<bool> active)
{
    g_override = active;
}

} // namespace Compositing
