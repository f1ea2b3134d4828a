#pragma once
// A slow pulse of scale while on: 1 + amount·½(1 − cos 2πt/period), each breath from
// rest. Stopping eases back to 1. Apply scale() about the content's bottom centre.
#include "design/quibanimatedvalue.h"
#include "frameticker.h"

class Breathe
{
public:
    Breathe(std::function<void()> repaint, double amount, double period);
    void setOn(bool on);
    bool on() const { return m_on; }
    double scale() const;

private:
    double m_amount;
    double m_period;
    bool m_on = false;
    double m_start = 0.0;
    double m_frozen = 1.0; // the scale when breathing stopped, eased away by m_mix
    FrameTicker m_ticker;
    QuibAnimatedValue m_mix{0.0};
};
