#pragma once
// The house motion vocabulary: named timings used across screens.

#include "design/motion/quibtiming.h"

#include <cmath>

namespace QuibMotion {
// Tab bar selection: mass 1, stiffness 520, 0.85 of critical damping.
inline QuibTiming tab()
{
    return QuibTiming::interpolatingSpring(1.0, 520.0, 0.85 * 2.0 * std::sqrt(520.0));
}
// Palette cross-fade.
inline QuibTiming themeFade()
{
    return QuibTiming::spring(0.3, 1.0);
}
// Glass button press.
inline QuibTiming press()
{
    return QuibTiming::spring(0.15, 0.85);
}
// Login and logout: the root content cross-fades.
inline QuibTiming contentFade()
{
    return QuibTiming::spring(0.4, 1.0);
}
// A card of the home screen appearing or leaving in place.
inline QuibTiming cardFade()
{
    return QuibTiming::easeOut(0.2);
}
// Everything that enters or leaves rides the deceleration curve.
inline QuibTiming enter(double seconds)
{
    return QuibTiming::curve(seconds, QuibBezier::decelerate());
}
} // namespace QuibMotion
