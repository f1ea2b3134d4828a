#pragma once
// A cubic Bézier timing curve from (0,0) to (1,1) through two control points.

class QuibBezier final
{
public:
    constexpr QuibBezier(double x1, double y1, double x2, double y2) : m_x1(x1), m_y1(y1), m_x2(x2), m_y2(y2)
    {
    }

    // The house deceleration curve: everything that enters or leaves moves along it.
    static constexpr QuibBezier decelerate() { return {0.23, 1.0, 0.32, 1.0}; }
    static constexpr QuibBezier easeOut() { return {0.0, 0.0, 0.58, 1.0}; }
    static constexpr QuibBezier easeInOut() { return {0.42, 0.0, 0.58, 1.0}; }
    static constexpr QuibBezier linear() { return {0.0, 0.0, 1.0, 1.0}; }

    // Progress (y) at the time fraction x in [0, 1].
    double valueAt(double x) const;

private:
    double sampleX(double t) const;
    double sampleY(double t) const;
    double slopeX(double t) const;

    double m_x1, m_y1, m_x2, m_y2;
};
