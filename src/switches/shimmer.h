#pragma once
// A light band sweeping across a shape while something is pending. Every shimmer
// reads the same clock, so all of them move in step. The caller clips to its shape.
#include "design/motion/frameticker.h"
#include <QRectF>

class QPainter;

struct ShimmerLook
{
    double period = 1.1;     // seconds per sweep
    double bandWidth = 0.45; // of the width
    double travel = 1.8;     // of the width, per sweep
    double peakOpacity = 0.22;
};

class Shimmer final
{
public:
    explicit Shimmer(std::function<void()> repaint);
    void setActive(bool active);
    bool active() const { return m_ticker.running(); }
    // Where the band's leading edge lies, as a fraction of the width, at clock time t.
    static double bandOffset(double t);
    // Draws nothing while inactive.
    void paint(QPainter& painter, const QRectF& area) const;

private:
    FrameTicker m_ticker;
};
