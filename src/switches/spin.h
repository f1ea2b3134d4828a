#pragma once
// A continuous clockwise turn while on, one turn per period, each run from 0°.
// Stopping eases back to 0° over 0.4 s.
#include "continuousmotion.h"

class Spin final : public ContinuousMotion
{
public:
    Spin(std::function<void()> repaint, double period);
    // Degrees, clockwise.
    double angle() const { return value(); }

protected:
    double at(double t) const override;

private:
    double m_period;
};
