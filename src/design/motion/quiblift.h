#pragma once
// The lift: how far a view is from fully present — scale about its centre, blur,
// opacity and a vertical shift as a fraction of its own height.

#include <QPixmap>
#include <QRectF>

class QPainter;

struct QuibLift
{
    double scale = 1.0;
    double blur = 0.0; // radius in pixels
    double opacity = 1.0;
    double rise = 0.0; // fraction of the view's height, positive moves down

    static constexpr double hiddenScale = 0.95;
    static constexpr double hiddenBlur = 6.0;

    static QuibLift identity() { return {}; }
    static QuibLift hidden(bool scaled, bool blurred, double rise);
    // Part-way from a (t = 0) to b (t = 1).
    static QuibLift mix(const QuibLift& a, const QuibLift& b, double t);

    bool operator==(const QuibLift&) const = default;

    // Draws a snapshot of the view in `rect` with this lift; `blurredSnapshot` is the same
    // picture blurred by hiddenBlur (the blur fades between the two).
    void paint(QPainter& painter, const QRectF& rect, const QPixmap& snapshot,
               const QPixmap& blurredSnapshot) const;
};
