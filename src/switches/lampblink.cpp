/*
 * Computes a lamp's opacity from the time since activation; the ticker's frames merely prompt the
 * repaints.
 */
#include "lampblink.h"

#include "design/motion/quibbezier.h"

#include <cmath>

LampBlink::LampBlink(std::function<void()> repaint, double dim, double stepSeconds)
    : m_ticker(std::move(repaint)), m_dim(dim), m_step(stepSeconds)
{
}

void LampBlink::setActive(bool active)
{
    if (active == m_ticker.running())
        return;
    if (active)
        m_start = FrameTicker::now();
    m_ticker.setRunning(active);
}

double LampBlink::opacity() const
{
    if (!m_ticker.running())
        return 1.0;
    // With a step of 0.35, 1.2 seconds leave t = 0.5: the second half, 0.15 / 0.35 = 0.43 of the
    // way back.
    const double t = std::fmod(std::max(0.0, FrameTicker::now() - m_start), 2 * m_step);
    const double eased = QuibBezier::easeInOut().valueAt(t < m_step ? t / m_step : (t - m_step) / m_step);
    return t < m_step ? 1.0 + (m_dim - 1.0) * eased : m_dim + (1.0 - m_dim) * eased;
}
