/*
 * Keeps the desktop's settings and hands out one shared instance, either the installed one or a
 * live one built on first need. Setters store a changed value before they signal it, so a slot
 * that reads back sees the new state.
 */
#include "desktopprobes.h"

#include "platform/livedesktopprobes.h"

#include <QGuiApplication>
#include <QPalette>

namespace {
DesktopProbes* installed = nullptr;
}

DesktopProbes& DesktopProbes::shared()
{
    if (installed)
        return *installed;
    static DesktopProbes* live = new LiveDesktopProbes();
    return *live;
}

void DesktopProbes::setShared(DesktopProbes* probes)
{
    installed = probes;
}

DesktopProbes::DesktopProbes(QObject* parent) : QObject(parent) {}

DesktopProbes::~DesktopProbes()
{
    // Without this, shared() would return a dangling pointer after an installed instance dies.
    if (installed == this)
        installed = nullptr;
}

bool DesktopProbes::prefersDark() const
{
    if (m_dark)
        return *m_dark;
    // No stated wish: a dark window colour means a dark desktop theme.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void DesktopProbes::setColorScheme(std::optional<bool> dark)
{
    // No wish differs from a light wish, so going from nullopt to false still signals.
    if (m_dark == dark)
        return;
    m_dark = dark;
    Q_EMIT appearanceChanged();
}

void DesktopProbes::setReduceMotion(bool on)
{
    if (m_reduceMotion == on)
        return;
    m_reduceMotion = on;
    Q_EMIT reduceMotionChanged(on);
}

void DesktopProbes::setLowPowerMode(bool on)
{
    if (m_lowPower == on)
        return;
    m_lowPower = on;
    Q_EMIT lowPowerModeChanged(on);
}
