#pragma once
// How an animated value travels to its target: along a timing curve over a fixed
// duration, or along a spring (which has no fixed duration and keeps velocity).

#include "design/motion/quibbezier.h"
#include "design/motion/quibspring.h"

#include <variant>

class QuibTiming final
{
public:
    struct Curve
    {
        double seconds;
        QuibBezier bezier;
    };
    struct Spring
    {
        QuibSpring spring;
    };

    static QuibTiming curve(double seconds, QuibBezier bezier = QuibBezier::decelerate())
    {
        return QuibTiming(Curve{seconds, bezier});
    }
    static QuibTiming easeOut(double seconds) { return curve(seconds, QuibBezier::easeOut()); }
    static QuibTiming linear(double seconds) { return curve(seconds, QuibBezier::linear()); }
    static QuibTiming spring(double response, double dampingFraction)
    {
        return QuibTiming(Spring{QuibSpring::fromResponse(response, dampingFraction)});
    }
    static QuibTiming interpolatingSpring(double mass, double stiffness, double damping)
    {
        return QuibTiming(Spring{QuibSpring::fromPhysics(mass, stiffness, damping)});
    }

    const Curve* asCurve() const { return std::get_if<Curve>(&m_kind); }
    const Spring* asSpring() const { return std::get_if<Spring>(&m_kind); }

private:
    explicit QuibTiming(std::variant<Curve, Spring> kind) : m_kind(kind) {}
    std::variant<Curve, Spring> m_kind;
};
