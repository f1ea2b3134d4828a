#pragma once
// The knife breaker on a screwed-down plate: the lever up is on, down is off. A yellow
// spark flashes beside the lever each time it turns on; the lamp below blinks while a
// change is pending. Any click on the control calls the action.
#include "design/motion/quibanimatedvalue.h"
#include "lampblink.h"
#include "switchview.h"

struct BreakerLook
{
    double w = 200, h = 290, margin = 32;
    double springResponse = 0.5, springDamping = 0.62;
};

class BreakerSwitch final : public SwitchView
{
    Q_OBJECT
public:
    explicit BreakerSwitch(SwitchState state, QWidget* parent = nullptr);

    // What is drawn now, for tests.
    double leverAngle() const; // degrees: 0 up (on), 180 down (off)
    int sparkCount() const { return m_spark; }
    double sparkOpacity() const { return std::max(0.0, m_sparkV.value()); }
    double lampOpacity() const { return m_state.pending ? m_lamp.opacity() : 1.0; }
    bool lampBlinking() const { return m_lamp.active(); }

protected:
    void stateChanged(const SwitchState& old) override;
    void paintEvent(QPaintEvent* event) override;

private:
    BreakerLook m_look;
    QuibAnimatedValue m_onMix;
    QuibAnimatedValue m_sparkV{0.0};
    LampBlink m_lamp;
    int m_spark = 0;
};
