#include "quibshake.h"

#include <cmath>
#include <numbers>

double QuibShake::offset(double times)
{
    const double p = times - std::floor(times);
    return std::sin(p * 5.0 * std::numbers::pi) * (1.0 - p) * amplitude;
}

void QuibShake::shake(const QuibTiming& timing)
{
    // From the next whole value on, so a shake during a shake still ends at rest.
    const double next = std::floor(m_times.target()) + 1.0;
    m_times.animateTo(next, timing);
}
