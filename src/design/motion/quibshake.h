#pragma once
// The shake for wrong input: raising `times` by one plays two and a half swings
// that die away from 8 px to rest; at whole values the view is in place.

#include "design/motion/quibanimatedvalue.h"

class QuibShake final
{
public:
    static constexpr double amplitude = 8.0;

    // Horizontal offset for a value of `times`.
    static double offset(double times);

    explicit QuibShake(std::function<void()> onFrame = {}) { m_times.setCallback(std::move(onFrame)); }

    // Raises `times` by one along the timing.
    void shake(const QuibTiming& timing = QuibTiming::linear(0.5));
    double times() const { return m_times.value(); }
    double offset() const { return offset(m_times.value()); }

private:
    QuibAnimatedValue m_times{0.0};
};
