#pragma once
// How a block enters and leaves: the hidden lift on each side and each side's
// timing. With reduced graphics every transition is a plain fade that brings no
// timing of its own (the host's applies).

#include "design/motion/quiblift.h"
#include "design/motion/quibtiming.h"

#include <optional>

struct QuibTransition
{
    QuibLift insertedFrom;
    QuibLift removedTo;
    std::optional<QuibTiming> insertion;
    std::optional<QuibTiming> removal;

    static QuibTransition fade();
    // Dialog cards: grow from 95 % while fading and sharpening.
    static QuibTransition dialog(bool lite);
    // Blocks that enter and leave a screen: rise from a third of their height.
    static QuibTransition enterExit(bool lite, bool scale);
    // Content replaced in place: in from a quarter below, out a quarter upward.
    static QuibTransition swap(bool lite);
    // A view coming on screen: scale and blur in, or only fade with reduced graphics.
    static QuibTransition appear(bool lite);
};
