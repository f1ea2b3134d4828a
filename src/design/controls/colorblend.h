#pragma once

#include <QColor>

// The colour part-way from a to b (t in [0, 1]), alpha included.
QColor colorBlend(const QColor& a, const QColor& b, double t);

// The same walk taken in the OKLab space, where a step reads as the same amount of change
// whatever the hue; alpha goes straight. The ends are exactly a and b.
QColor perceptualBlend(const QColor& a, const QColor& b, double t);

// The colour with its alpha scaled by `opacity`.
QColor withOpacity(QColor c, double opacity);
