#include "breathe.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double easeBackSeconds = 0.3;
} // namespace

Breathe::Breathe(std::function<void()> repaint, double amount, double period)
    : m_amount(amount), m_period(period), m_ticker(repaint)
{
    m_mix.setCallback(repaint);
}

void Breathe::setOn(bool on)
{
    if (m_on == on)
        return;
    if (!on)
        m_frozen = scale();
    m_on = on;
    if (on) {
        m_start = FrameTicker::now();
        m_mix.jumpTo(1.0);
    } else {
        m_mix.jumpTo(1.0);
        m_mix.animateTo(0.0, QuibTiming::easeOut(easeBackSeconds));
    }
    m_ticker.setRunning(on);
}

double Breathe::scale() const
{
    if (!m_on)
        return 1.0 + (m_frozen - 1.0) * m_mix.value();
    const double t = FrameTicker::now() - m_start;
    return 1.0 + m_amount * 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * t / m_period));
}
