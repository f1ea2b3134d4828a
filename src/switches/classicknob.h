#pragma once
// The backing of the classic rocker's knob: a lit disc in the light palette, a glass
// disc in the dark ones.
#include "classiclook.h"
#include <QRectF>

class QPainter;
class QWidget;

namespace ClassicKnob {
// `disc` in widget coordinates (before the painter's transform); day = light palette.
void paint(QPainter& painter, const QWidget* widget, const QRectF& disc, bool day, const QuibPalette& palette,
           const ClassicLook& look);
} // namespace ClassicKnob
