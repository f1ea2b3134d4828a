/*
 * Supplies the curve of a pulsing scale; the base class runs it.
 */
#include "breathe.h"

#include <cmath>
#include <numbers>

Breathe::Breathe(std::function<void()> repaint, double amount, double period)
    : ContinuousMotion(std::move(repaint), 1.0, 0.3), m_amount(amount), m_period(period)
{
}

double Breathe::at(double t) const
{
    // With amount 0.1, the scale is 1 at t = 0, 1.1 at half a period, then 1 again.
    return 1.0 + m_amount * 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * t / m_period));
}
