#pragma once
// Keeps the shared frame clock ticking while something draws continuously (a sweep,
// a spin, a breath) and calls back on each frame. Stopped, it costs nothing: it is a
// subscriber of the clock only while running.
#include <functional>

class FrameTicker final
{
public:
    explicit FrameTicker(std::function<void()> onFrame);
    ~FrameTicker();
    FrameTicker(const FrameTicker&) = delete;
    FrameTicker& operator=(const FrameTicker&) = delete;

    void setRunning(bool running);
    bool running() const { return m_running; }
    // Seconds on the frame clock's time line.
    static double now();

private:
    friend class QuibFrameClock;
    void frame();

    std::function<void()> m_onFrame;
    bool m_running = false;
};
