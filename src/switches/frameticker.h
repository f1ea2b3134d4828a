#pragma once
// Keeps the shared frame clock ticking while something draws continuously (a sweep,
// a spin, a breath) and calls back on each frame. Stopped, it costs nothing.
#include "design/quibanimatedvalue.h"
#include <functional>

class FrameTicker
{
public:
    explicit FrameTicker(std::function<void()> onFrame);
    void setRunning(bool running);
    bool running() const { return m_running; }
    // Seconds on the frame clock's time line.
    static double now();

private:
    QuibAnimatedValue m_carrier{0.0};
    bool m_running = false;
};
