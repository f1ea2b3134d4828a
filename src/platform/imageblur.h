#pragma once
// A fast approximate Gaussian blur: shrink, repeated box passes, keep the small image
// (drawing it scaled up adds the last bit of softness).

#include <QImage>

namespace ImageBlur {
// `radius` is in pixels of the original image.
QImage blurred(const QImage& image, double radius, int downscale);
} // namespace ImageBlur
