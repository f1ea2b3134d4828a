#pragma once
// Animations stepped by hand on the frame clock, with or without reduced motion; once the
// fixture goes, the clock is instant and automatic again and motion is not reduced, as the
// tests run by default.

#include "design/motion/quibframeclock.h"
#include "platform/desktopprobes.h"

class HandClock
{
public:
    explicit HandClock(bool reduceMotion = false)
    {
        clock().setInstant(false);
        clock().setManual(true);
        DesktopProbes::shared().setReduceMotion(reduceMotion);
    }
    ~HandClock()
    {
        DesktopProbes::shared().setReduceMotion(false);
        clock().setManual(false);
        clock().setInstant(true);
    }
    HandClock(const HandClock&) = delete;
    HandClock& operator=(const HandClock&) = delete;

    static QuibFrameClock& clock() { return QuibFrameClock::shared(); }
};
