#pragma once
// A keyframe track: a start value followed by segments, each moving to its value
// over its own duration along its own timing curve.

#include "design/motion/quibbezier.h"

#include <vector>

class QuibKeyframes final
{
public:
    explicit QuibKeyframes(double start = 0.0) : m_start(start) {}

    QuibKeyframes& to(double value, double seconds, QuibBezier curve = QuibBezier::linear());
    // Keeps the current value for a while.
    QuibKeyframes& hold(double seconds);

    double duration() const { return m_duration; }
    double startValue() const { return m_start; }
    double endValue() const;
    double valueAt(double seconds) const;

private:
    struct Segment
    {
        double value;
        double seconds;
        QuibBezier curve;
    };
    double m_start;
    double m_duration = 0.0;
    std::vector<Segment> m_segments;
};
