/*
 * Builds a track by appending segments and samples it by walking them, subtracting each duration
 * until the time falls inside one; past the last, the end value holds.
 */
#include "quibkeyframes.h"

#include <algorithm>

QuibKeyframes& QuibKeyframes::to(double value, double seconds, QuibBezier curve)
{
    m_segments.push_back({value, std::max(seconds, 0.0), curve});
    m_duration += std::max(seconds, 0.0);
    return *this;
}

QuibKeyframes& QuibKeyframes::hold(double seconds)
{
    return to(endValue(), seconds);
}

double QuibKeyframes::endValue() const
{
    return m_segments.empty() ? m_start : m_segments.back().value;
}

double QuibKeyframes::valueAt(double seconds) const
{
    double from = m_start;
    double t = seconds;
    for (const Segment& s : m_segments) {
        // Strict, so a zero-length segment is stepped over at its own start and acts as a jump.
        if (t < s.seconds) {
            const double p = s.seconds > 0.0 ? s.curve.valueAt(std::max(t, 0.0) / s.seconds) : 1.0;
            return from + (s.value - from) * p;
        }
        t -= s.seconds;
        from = s.value;
    }
    return from;
}
