/*
 * Turns either description of a spring into angular frequency and damping ratio, then evaluates
 * the exact motion at any time from the starting displacement and velocity. No state is stepped,
 * so frame spacing adds no error.
 */
#include "quibspring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

QuibSpring QuibSpring::fromResponse(double response, double dampingFraction)
{
    const double r = std::max(response, 1e-4);
    return {2.0 * std::numbers::pi / r, std::max(dampingFraction, 0.0)};
}

QuibSpring QuibSpring::fromPhysics(double mass, double stiffness, double damping)
{
    const double m = std::max(mass, 1e-6);
    const double k = std::max(stiffness, 1e-6);
    // The tab timing passes damping 0.85 * 2 * sqrt(520) with mass 1, which gives a ratio of 0.85.
    return {std::sqrt(k / m), std::max(damping, 0.0) / (2.0 * std::sqrt(k * m))};
}

double QuibSpring::displacement(double x0, double v0, double t) const
{
    const double w = m_omega, z = m_zeta;
    // Below 1 the spring oscillates, at 1 it is critically damped, above 1 two plain exponentials
    // decay; the critical case needs its own branch because wd and r2 - r1 would be zero.
    if (z < 1.0) {
        const double wd = w * std::sqrt(1.0 - z * z);
        return std::exp(-z * w * t) * (x0 * std::cos(wd * t) + (v0 + z * w * x0) / wd * std::sin(wd * t));
    }
    if (z == 1.0)
        return std::exp(-w * t) * (x0 + (v0 + w * x0) * t);
    const double s = std::sqrt(z * z - 1.0);
    const double r1 = -w * (z - s), r2 = -w * (z + s);
    const double c2 = (v0 - r1 * x0) / (r2 - r1);
    const double c1 = x0 - c2;
    return c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
}

// The time derivative of displacement(), branch by branch, so the two must change together.
double QuibSpring::velocity(double x0, double v0, double t) const
{
    const double w = m_omega, z = m_zeta;
    if (z < 1.0) {
        const double wd = w * std::sqrt(1.0 - z * z);
        const double b = (v0 + z * w * x0) / wd;
        const double e = std::exp(-z * w * t);
        const double c = std::cos(wd * t), s = std::sin(wd * t);
        return e * (-z * w * (x0 * c + b * s) + (-x0 * wd * s + b * wd * c));
    }
    if (z == 1.0) {
        const double b = v0 + w * x0;
        return std::exp(-w * t) * (b - w * (x0 + b * t));
    }
    const double s = std::sqrt(z * z - 1.0);
    const double r1 = -w * (z - s), r2 = -w * (z + s);
    const double c2 = (v0 - r1 * x0) / (r2 - r1);
    const double c1 = x0 - c2;
    return c1 * r1 * std::exp(r1 * t) + c2 * r2 * std::exp(r2 * t);
}
