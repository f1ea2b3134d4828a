/*
 * Builds the transitions from hidden lifts and timings. With reduced graphics, all but the appear
 * transition reduce to the plain fade.
 */
#include "quibtransition.h"

#include "design/motion/quibmotion.h"

namespace {
struct Durations
{
    static constexpr double dialogIn = 0.22, dialogOut = 0.14;
    static constexpr double enterIn = 0.22, enterOut = 0.14;
    static constexpr double swapIn = 0.2, swapOut = 0.12;
    static constexpr double appear = 0.22;
};
// Fractions of the view's height, positive downward: with swapOut at -0.25, a 200 px view leaves
// 50 px upward, while enterOut sinks back down.
struct Rises
{
    static constexpr double enterIn = 1.0 / 3.0, enterOut = 0.25;
    static constexpr double swapIn = 0.25, swapOut = -0.25;
};
} // namespace

QuibTransition QuibTransition::fade()
{
    const QuibLift gone = QuibLift::hidden(false, false, 0.0);
    // Without timings of its own, each side runs along the fallback given to
    // QuibTransitionLayer::setShown().
    return {gone, gone, std::nullopt, std::nullopt};
}

QuibTransition QuibTransition::dialog(bool lite)
{
    if (lite)
        return fade();
    const QuibLift hidden = QuibLift::hidden(true, true, 0.0);
    return {hidden, hidden, QuibMotion::enter(Durations::dialogIn), QuibMotion::enter(Durations::dialogOut)};
}

QuibTransition QuibTransition::enterExit(bool lite, bool scale)
{
    if (lite)
        return fade();
    return {QuibLift::hidden(scale, true, Rises::enterIn), QuibLift::hidden(scale, true, Rises::enterOut),
            QuibMotion::enter(Durations::enterIn), QuibMotion::enter(Durations::enterOut)};
}

QuibTransition QuibTransition::swap(bool lite)
{
    if (lite)
        return fade();
    return {QuibLift::hidden(false, true, Rises::swapIn), QuibLift::hidden(false, true, Rises::swapOut),
            QuibMotion::enter(Durations::swapIn), QuibMotion::enter(Durations::swapOut)};
}

QuibTransition QuibTransition::appear(bool lite)
{
    // The fade stays with reduced graphics, along the same curve.
    const QuibLift from = QuibLift::hidden(!lite, !lite, 0.0);
    // Only the insertion brings a timing, even when reduced; a removal takes the caller's
    // fallback.
    return {from, from, QuibMotion::enter(Durations::appear), std::nullopt};
}
