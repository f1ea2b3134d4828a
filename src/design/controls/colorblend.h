#pragma once

#include <QColor>

// The colour part-way from a to b (t in [0, 1]), alpha included.
QColor colorBlend(const QColor& a, const QColor& b, double t);
