/*
 * Gives the progress y for a time fraction x. Both coordinates depend on a curve parameter t, so
 * valueAt first solves sampleX(t) = x numerically and then returns sampleY at that t.
 */
#include "quibbezier.h"

#include <cmath>

namespace {
double cubic(double a, double b, double t)
{
    // Bernstein form with P0 = 0 and P3 = 1.
    const double u = 1.0 - t;
    return 3.0 * u * u * t * a + 3.0 * u * t * t * b + t * t * t;
}
} // namespace

double QuibBezier::sampleX(double t) const
{
    return cubic(m_x1, m_x2, t);
}

double QuibBezier::sampleY(double t) const
{
    return cubic(m_y1, m_y2, t);
}

double QuibBezier::slopeX(double t) const
{
    const double u = 1.0 - t;
    return 3.0 * u * u * m_x1 + 6.0 * u * t * (m_x2 - m_x1) + 3.0 * t * t * (1.0 - m_x2);
}

double QuibBezier::valueAt(double x) const
{
    if (x <= 0.0)
        return 0.0;
    if (x >= 1.0)
        return 1.0;
    // Newton first (fast where the slope is healthy), bisection as the safe fallback.
    double t = x;
    for (int i = 0; i < 8; ++i) {
        const double err = sampleX(t) - x;
        if (std::abs(err) < 1e-7)
            return sampleY(t);
        const double d = slopeX(t);
        // Dividing by a nearly flat slope would throw t far away, so bisection takes over.
        if (std::abs(d) < 1e-6)
            break;
        t -= err / d;
    }
    double lo = 0.0, hi = 1.0;
    t = x;
    for (int i = 0; i < 60; ++i) {
        const double sx = sampleX(t);
        if (std::abs(sx - x) < 1e-7)
            break;
        // With both control x values in [0, 1], x(t) does not fall as t grows, so a sample below x
        // means the solution lies above t.
        if (sx < x)
            lo = t;
        else
            hi = t;
        t = (lo + hi) / 2.0;
    }
    return sampleY(t);
}
