#pragma once
// A value that moves on its own while on (a breath, a turn), from rest each time it
// starts, and eases back to rest when it stops. Only its shape differs per kind.
#include "design/motion/frameticker.h"
#include "design/motion/quibanimatedvalue.h"

class ContinuousMotion
{
public:
    virtual ~ContinuousMotion() = default;
    void setOn(bool on);
    bool on() const { return m_on; }
    double value() const;

protected:
    ContinuousMotion(std::function<void()> repaint, double rest, double easeBackSeconds);
    // The value `t` seconds after the start.
    virtual double at(double t) const = 0;

private:
    double m_rest;
    double m_easeBack;
    bool m_on = false;
    double m_start = 0.0;
    double m_frozen = 0.0; // the value when it stopped, eased back to rest by m_mix
    FrameTicker m_ticker;
    QuibAnimatedValue m_mix{0.0};
};
