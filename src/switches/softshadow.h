#pragma once
// Blurred shapes for drop shadows and glows. The blurred alpha mask of a shape is made
// once per (shape key, size, radius) and only tinted when drawn, so animating a
// shadow's colour never blurs again.
#include <QColor>
#include <QPainterPath>
#include <QString>

class QPainter;

namespace SoftShadow {
// Draws `shape` blurred by `radius` in `color`, moved down by `down`. `key` names the
// shape (with its size) for the cache.
void paint(QPainter& painter, const QString& key, const QPainterPath& shape, double radius,
           const QColor& color, double down = 0.0);
} // namespace SoftShadow
