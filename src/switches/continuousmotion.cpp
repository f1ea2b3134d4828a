/*
 * Runs a time-based value while on and blends the value it stopped at back to rest when off.
 */
#include "continuousmotion.h"

ContinuousMotion::ContinuousMotion(std::function<void()> repaint, double rest, double easeBackSeconds)
    : m_rest(rest), m_easeBack(easeBackSeconds), m_frozen(rest), m_ticker(repaint)
{
    m_mix.setCallback(std::move(repaint));
}

void ContinuousMotion::setOn(bool on)
{
    if (m_on == on)
        return;
    if (!on) {
        // Must be read before m_on changes, while value() still follows the motion; afterwards it
        // would return the eased value instead.
        m_frozen = value();
        m_mix.jumpTo(1.0);
        m_mix.animateTo(0.0, QuibTiming::easeOut(m_easeBack));
    } else {
        m_start = FrameTicker::now();
    }
    m_on = on;
    m_ticker.setRunning(on);
}

double ContinuousMotion::value() const
{
    if (!m_on)
        return m_rest + (m_frozen - m_rest) * m_mix.value();
    return at(FrameTicker::now() - m_start);
}
