#pragma once
// The kit's tests run animations on the frame clock by hand.

#include "design/controls/quibtheme.h"
#include "design/motion/quibframeclock.h"

// Manual frame clock and the brand palette for the fixture's lifetime.
struct VirtualTime
{
    VirtualTime()
    {
        QuibFrameClock::shared().setManual(true);
        QuibTheme::shared().setPalette(QuibPalette::brandPalette());
    }
    ~VirtualTime() { QuibFrameClock::shared().setManual(false); }
    VirtualTime(const VirtualTime&) = delete;
    VirtualTime& operator=(const VirtualTime&) = delete;
};

// Runs the clock at 60 frames a second long enough for every spring here to rest.
inline void runFrames(double seconds = 3.0)
{
    for (int i = 0; i < int(seconds * 60); ++i)
        QuibFrameClock::shared().advance(1.0 / 60.0);
}
