#include "frameticker.h"

#include "design/quibframeclock.h"

namespace {
// Long enough never to end while something waits; it restarts if it ever does.
constexpr double carrierSeconds = 1.0e6;
} // namespace

FrameTicker::FrameTicker(std::function<void()> onFrame)
{
    m_carrier.setCallback([this, onFrame = std::move(onFrame)] {
        if (onFrame)
            onFrame();
    });
}

void FrameTicker::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    if (running) {
        m_carrier.jumpTo(0.0);
        m_carrier.animateTo(1.0, QuibTiming::linear(carrierSeconds));
    } else {
        m_carrier.jumpTo(0.0);
    }
}

double FrameTicker::now()
{
    return QuibFrameClock::shared().now();
}
