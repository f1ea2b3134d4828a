#pragma once
// A continuous clockwise turn while on, one turn per period, each run from 0°.
// Stopping eases back to 0°.
#include "design/quibanimatedvalue.h"
#include "frameticker.h"

class Spin
{
public:
    Spin(std::function<void()> repaint, double period);
    void setOn(bool on);
    bool on() const { return m_on; }
    // Degrees, clockwise.
    double angle() const;

private:
    double m_period;
    bool m_on = false;
    double m_start = 0.0;
    double m_frozen = 0.0;
    FrameTicker m_ticker;
    QuibAnimatedValue m_mix{0.0};
};
