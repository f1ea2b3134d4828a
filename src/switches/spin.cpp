/*
 * Wraps elapsed time by the period: 1.5 periods in gives 180°.
 */
#include "spin.h"

#include <cmath>

Spin::Spin(std::function<void()> repaint, double period)
    : ContinuousMotion(std::move(repaint), 0.0, 0.4), m_period(period)
{
}

double Spin::at(double t) const
{
    return std::fmod(t, m_period) / m_period * 360.0;
}
