#pragma once
// A slow pulse of scale while on: 1 + amount·½(1 − cos 2πt/period), each breath from
// rest. Stopping eases back to 1 over 0.3 s. Apply scale() about the content's bottom centre.
#include "continuousmotion.h"

class Breathe final : public ContinuousMotion
{
public:
    Breathe(std::function<void()> repaint, double amount, double period);
    double scale() const { return value(); }

protected:
    double at(double t) const override;

private:
    double m_amount;
    double m_period;
};
