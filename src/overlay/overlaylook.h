#pragma once
// Sizes and colours of the ping panel, in one place. Lengths are logical pixels.

#include <QColor>
#include <QRect>
#include <QSize>

namespace overlay {

struct OverlayLook
{
    QSize size{92, 26};
    int rightMargin = 10; // from the right edge of the available area
    int topMargin = 8;    // below the top of the available area
    qreal opacity = 0.72;
    QColor background = QColor::fromRgbF(0, 0, 0, 0.38f);
    qreal cornerRadius = 13;
    QRect markRect{9, 9, 15, 8};
    QRect labelRect{29, 5, 58, 16};
    int fontPixelSize = 11;
};

} // namespace overlay
