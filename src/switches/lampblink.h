#pragma once
// A lamp that blinks between full and a dim opacity while something is pending, each
// step eased in and out; steady at full opacity otherwise. It ticks the frame clock
// only while blinking.
#include "design/motion/frameticker.h"

class LampBlink final
{
public:
    LampBlink(std::function<void()> repaint, double dim, double stepSeconds = 0.35);
    void setActive(bool active);
    bool active() const { return m_ticker.running(); }
    double opacity() const;

private:
    FrameTicker m_ticker;
    double m_dim;
    double m_step;
    double m_start = 0.0;
};
