#pragma once
// A number that moves towards a target over time. Widgets hold a few of these,
// start them on a state change and read value() in paintEvent; the callback (usually
// a repaint request) runs on each frame while the value moves and once at the end.

#include "design/motion/quibkeyframes.h"
#include "design/motion/quibtiming.h"

#include <functional>
#include <optional>

class QuibAnimatedValue final
{
public:
    explicit QuibAnimatedValue(double initial = 0.0);
    ~QuibAnimatedValue();
    QuibAnimatedValue(const QuibAnimatedValue&) = delete;
    QuibAnimatedValue& operator=(const QuibAnimatedValue&) = delete;

    void setCallback(std::function<void()> onFrame) { m_onFrame = std::move(onFrame); }

    // Moves to target; a running spring keeps its current velocity.
    void animateTo(double target, const QuibTiming& timing);
    // Plays a keyframe track from its start value.
    void play(const QuibKeyframes& track);
    // Ends any motion and sets the value at once.
    void jumpTo(double value);
    // Ends any motion at the current target.
    void finish();

    double value() const { return m_value; }
    double target() const { return m_target; }
    double velocity() const { return m_velocity; }
    bool animating() const { return m_attached; }

private:
    friend class QuibFrameClock;
    // Advances to the clock time; returns false once the motion has ended.
    bool step(double now);
    void begin();
    void notify();

    double m_value;
    double m_target;
    double m_velocity = 0.0;
    double m_from = 0.0;
    double m_x0 = 0.0;
    double m_v0 = 0.0;
    double m_startTime = 0.0;
    double m_settle = 1e-3;
    std::optional<QuibTiming> m_timing;
    std::optional<QuibKeyframes> m_track;
    bool m_attached = false;
    std::function<void()> m_onFrame;
};
