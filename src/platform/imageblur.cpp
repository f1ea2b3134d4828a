/*
 * Blurs an image by shrinking it and running three box blurs over the small copy, each along the
 * rows and then the columns. The result stays small, so the caller has to scale it up when
 * drawing.
 */
#include "imageblur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr int passes = 3;

// One horizontal then vertical box pass over premultiplied ARGB.
void boxBlur(QImage& img, int r)
{
    const int w = img.width(), h = img.height();
    std::vector<QRgb> line(std::max(w, h));
    const auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w, inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto px = [&](int i) -> QRgb& {
                return horizontal ? reinterpret_cast<QRgb*>(img.scanLine(o))[i]
                                  : reinterpret_cast<QRgb*>(img.scanLine(i))[o];
            };
            // The line is copied first because the results overwrite the pixels that the window
            // still has to read.
            for (int i = 0; i < inner; ++i)
                line[i] = px(i);
            int sa = 0, sr = 0, sg = 0, sb = 0;
            const auto add = [&](QRgb c, int sign) {
                sa += sign * qAlpha(c);
                sr += sign * qRed(c);
                sg += sign * qGreen(c);
                sb += sign * qBlue(c);
            };
            // The sums cover 2r + 1 pixels and slide by one per step, so the cost does not grow
            // with r. Past the ends the edge pixel repeats: with r = 1, the values 0, 0, 9 become
            // 0, 3, 6.
            for (int i = -r; i <= r; ++i)
                add(line[std::clamp(i, 0, inner - 1)], 1);
            const int n = 2 * r + 1;
            for (int i = 0; i < inner; ++i) {
                px(i) = qRgba(sr / n, sg / n, sb / n, sa / n);
                add(line[std::clamp(i - r, 0, inner - 1)], -1);
                add(line[std::clamp(i + r + 1, 0, inner - 1)], 1);
            }
        }
    };
    pass(true);
    pass(false);
}
} // namespace

QImage ImageBlur::blurred(const QImage& image, double radius, int downscale)
{
    downscale = std::max(1, downscale);
    const QSize small(std::max(1, image.width() / downscale), std::max(1, image.height() / downscale));
    QImage img = image.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three box passes of radius r come close to a Gaussian of about r·√3.
    const int r = std::max(1, int(std::lround(radius / downscale / std::sqrt(double(passes)))));
    // A radius of 30 at downscale 4 gives 30 / 4 / 1.73 = 4.33, so r is 4.
    for (int i = 0; i < passes; ++i)
        boxBlur(img, r);
    return img;
}
