#pragma once
// A figure that breathes is scaled every frame: a soft picture behind (a halo) and a
// sharp one over it. Qt draws each through its transformed fetch and blends each onto
// the window; here both are sampled in one pass into a kept buffer that is blended once,
// the halo not at all where the figure covers it.
#include "stylepaint.h"

#include <functional>

class QPainter;

namespace StylePaint {
// Draws `soft` (sampled at the nearest pixel, as with smoothing off) and over it `sharp`
// (filtered bilinearly), both images covering `target` (logical), under the painter's
// transform. Only a scale and translation on a device at one device pixel per logical
// pixel take the one-pass way; anything else draws each by drawImageInBands.
void drawSoftAndSharp(QPainter& p, const QRectF& target, const QImage& soft, const ImageOutline& softOutline,
                      const QImage& sharp, const ImageOutline& sharpOutline);

// The pass alone: device rectangle `out` of both images (of one size) mapped by
// x' = sx·x + dx, y' = sy·y + dy (image pixels to device pixels), premultiplied, written
// `bandRows` rows at a time to the top of `into`; `band` is told each band's rectangle
// as it is ready. Either outline may be null (then the whole image counts).
void scaleSoftAndSharp(const QImage& soft, const ImageOutline& softOutline, const QImage& sharp,
                       const ImageOutline& sharpOutline, double sx, double sy, double dx, double dy,
                       const QRect& out, QImage& into, int bandRows,
                       const std::function<void(const QRect&)>& band);
} // namespace StylePaint
