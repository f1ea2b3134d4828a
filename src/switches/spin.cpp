#include "spin.h"

#include <cmath>

namespace {
constexpr double easeBackSeconds = 0.4;
} // namespace

Spin::Spin(std::function<void()> repaint, double period) : m_period(period), m_ticker(repaint)
{
    m_mix.setCallback(repaint);
}

void Spin::setOn(bool on)
{
    if (m_on == on)
        return;
    if (!on)
        m_frozen = angle();
    m_on = on;
    if (on) {
        m_start = FrameTicker::now();
    } else {
        m_mix.jumpTo(1.0);
        m_mix.animateTo(0.0, QuibTiming::easeOut(easeBackSeconds));
    }
    m_ticker.setRunning(on);
}

double Spin::angle() const
{
    if (!m_on)
        return m_frozen * m_mix.value();
    const double t = FrameTicker::now() - m_start;
    return std::fmod(t, m_period) / m_period * 360.0;
}
