/*
 * Runs one number along a spring, a curve or a keyframe track, driven by the shared frame clock.
 * animateTo and play store the motion and attach to the clock, which calls step on its ticks until
 * that returns false. At most one of m_timing and m_track is set, and a motion that ends leaves
 * m_value exactly on m_target. When step ends a motion, the clock clears the attachment and sends
 * the last notification.
 */
#include "quibanimatedvalue.h"

#include "design/motion/quibframeclock.h"

#include <algorithm>
#include <cmath>

QuibAnimatedValue::QuibAnimatedValue(double initial) : m_value(initial), m_target(initial) {}

QuibAnimatedValue::~QuibAnimatedValue()
{
    if (m_attached)
        QuibFrameClock::shared().detach(this);
}

void QuibAnimatedValue::animateTo(double target, const QuibTiming& timing)
{
    QuibFrameClock& clock = QuibFrameClock::shared();
    const double now = clock.now();
    if (m_attached)
        step(now); // bring value and velocity up to this instant
    if (clock.instant()) {
        jumpTo(target);
        return;
    }
    m_track.reset();
    m_timing = timing;
    m_target = target;
    m_from = m_value;
    // The spring works on the distance from the target: a move from 0.2 to 1 starts at -0.8.
    m_x0 = m_value - target;
    // Only a spring picks up the speed of the motion it replaces; a curve starts afresh from the
    // current value.
    m_v0 = timing.asSpring() ? m_velocity : 0.0;
    if (!timing.asSpring())
        m_velocity = 0.0;
    // The end tolerance grows with the distance: 0.001 for distances up to 1, and 0.2 for a
    // distance of 200.
    m_settle = 1e-3 * std::max(1.0, std::abs(m_x0));
    m_startTime = now;
    if (m_x0 == 0.0 && m_v0 == 0.0) {
        finish();
        return;
    }
    begin();
}

void QuibAnimatedValue::play(const QuibKeyframes& track)
{
    QuibFrameClock& clock = QuibFrameClock::shared();
    m_timing.reset();
    m_track = track;
    m_target = track.endValue();
    m_velocity = 0.0;
    if (clock.instant() || track.duration() <= 0.0) {
        jumpTo(m_target);
        return;
    }
    m_value = track.startValue();
    m_startTime = clock.now();
    begin();
}

void QuibAnimatedValue::jumpTo(double value)
{
    m_target = value;
    finish();
}

void QuibAnimatedValue::finish()
{
    // A motion still attached counts as a change even when the value already matches, so its
    // callback gets a last run.
    const bool changed = m_value != m_target || m_attached;
    m_value = m_target;
    m_velocity = 0.0;
    m_timing.reset();
    m_track.reset();
    if (m_attached) {
        m_attached = false;
        QuibFrameClock::shared().detach(this);
    }
    if (changed)
        notify();
}

void QuibAnimatedValue::begin()
{
    if (!m_attached) {
        m_attached = true;
        QuibFrameClock::shared().attach(this);
    }
}

void QuibAnimatedValue::notify()
{
    if (m_onFrame)
        m_onFrame();
}

bool QuibAnimatedValue::step(double now)
{
    // A motion started by a callback during a tick can have a start time later than that tick's
    // time, so the elapsed time is held at 0.
    const double t = std::max(0.0, now - m_startTime);
    if (m_track) {
        if (t >= m_track->duration()) {
            m_value = m_target;
            m_track.reset();
            return false;
        }
        m_value = m_track->valueAt(t);
        notify();
        return true;
    }
    if (!m_timing) {
        m_value = m_target;
        return false;
    }
    if (const auto* c = m_timing->asCurve()) {
        if (t >= c->seconds || c->seconds <= 0.0) {
            m_value = m_target;
            m_timing.reset();
            return false;
        }
        m_value = m_from + (m_target - m_from) * c->bezier.valueAt(t / c->seconds);
        notify();
        return true;
    }
    const QuibSpring& s = m_timing->asSpring()->spring;
    const double x = s.displacement(m_x0, m_v0, t);
    m_velocity = s.velocity(m_x0, m_v0, t);
    // Both must be small: a spring crossing its target has no distance left but still has speed.
    if (std::abs(x) < m_settle && std::abs(m_velocity) < m_settle * 10.0) {
        m_value = m_target;
        m_velocity = 0.0;
        m_timing.reset();
        return false;
    }
    m_value = m_target + x;
    notify();
    return true;
}
