#include "frameticker.h"

#include "design/motion/quibframeclock.h"

FrameTicker::FrameTicker(std::function<void()> onFrame) : m_onFrame(std::move(onFrame)) {}

FrameTicker::~FrameTicker()
{
    if (m_running)
        QuibFrameClock::shared().unsubscribe(this);
}

void FrameTicker::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    QuibFrameClock& clock = QuibFrameClock::shared();
    if (running)
        clock.subscribe(this);
    else
        clock.unsubscribe(this);
    // One last frame on stopping (and the only one while animations are instant), so
    // the drawing settles.
    if (!running || clock.instant())
        frame();
}

void FrameTicker::frame()
{
    if (m_onFrame)
        m_onFrame();
}

double FrameTicker::now()
{
    return QuibFrameClock::shared().now();
}
