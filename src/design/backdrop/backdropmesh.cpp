/*
 * Renders a bent 3 x 3 mesh of colours into an image. The same cubic weights interpolate both the
 * positions and the colours of the nine points, over parameters s and t that run from 0 to 2. For
 * each pixel, render() inverts the position surface with Newton steps to find s and t, then
 * evaluates the colour surface there and lays the result over the background.
 */
#include "backdropmesh.h"

#include <algorithm>
#include <cmath>

namespace {
struct Vec4
{
    double v[4] = {0, 0, 0, 0};
    Vec4 operator+(const Vec4& o) const
    {
        return {{v[0] + o.v[0], v[1] + o.v[1], v[2] + o.v[2], v[3] + o.v[3]}};
    }
    Vec4 operator-(const Vec4& o) const
    {
        return {{v[0] - o.v[0], v[1] - o.v[1], v[2] - o.v[2], v[3] - o.v[3]}};
    }
    Vec4 operator*(double k) const { return {{v[0] * k, v[1] * k, v[2] * k, v[3] * k}}; }
};

// Cubic Hermite through three values with central tangents, at s in [0, 2]: the weights
// of the segment's two values and two tangents, and their slopes along s.
struct Hermite
{
    // First point of the segment, 0 or 1; the segment runs from k to k + 1.
    int k;
    double w[4];
    double d[4];
};

Hermite hermite(double s)
{
    Hermite h;
    // At s = 1 the second segment starts with u = 0, which gives the middle value exactly. At s =
    // 2 it ends with u = 1, so index 3 is never reached.
    h.k = s < 1 ? 0 : 1;
    const double u = std::clamp(s - h.k, 0.0, 1.0);
    const double u2 = u * u, u3 = u2 * u;
    // Halfway, at u = 0.5, the weights are 0.5, 0.125, 0.5 and -0.125.
    h.w[0] = 2 * u3 - 3 * u2 + 1;
    h.w[1] = u3 - 2 * u2 + u;
    h.w[2] = -2 * u3 + 3 * u2;
    h.w[3] = u3 - u2;
    h.d[0] = 6 * u2 - 6 * u;
    h.d[1] = 3 * u2 - 4 * u + 1;
    h.d[2] = -6 * u2 + 6 * u;
    h.d[3] = 3 * u2 - 2 * u;
    return h;
}

// The end tangents are one-sided and the middle one is half the outer difference. Both segments
// share it, so the curve has no kink at the middle point. Values 0, 0.6, 1 get tangents 0.6, 0.5,
// 0.4. With the slopes d in place of w the result is the derivative.
template <typename V> V curve(const V& a, const V& b, const V& c, int k, const double (&w)[4])
{
    const V m[3] = {b - a, (c - a) * 0.5, c - b};
    const V v[3] = {a, b, c};
    return v[k] * w[0] + m[k] * w[1] + v[k + 1] * w[2] + m[k + 1] * w[3];
}

Vec4 surface(const std::array<Vec4, 9>& grid, double s, double t)
{
    const Hermite hs = hermite(s), ht = hermite(t);
    Vec4 rows[3];
    for (int r = 0; r < 3; ++r)
        rows[r] = curve(grid[r * 3], grid[r * 3 + 1], grid[r * 3 + 2], hs.k, hs.w);
    return curve(rows[0], rows[1], rows[2], ht.k, ht.w);
}

struct Vec2
{
    double x = 0, y = 0;
    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(double k) const { return {x * k, y * k}; }
};

// Where (s, t) lies on the picture, and how that moves along s and along t.
struct Place
{
    Vec2 at, alongS, alongT;
};

Place place(const std::array<Vec2, 9>& grid, double s, double t)
{
    const Hermite hs = hermite(s), ht = hermite(t);
    Vec2 rows[3], slopes[3];
    for (int r = 0; r < 3; ++r) {
        rows[r] = curve(grid[r * 3], grid[r * 3 + 1], grid[r * 3 + 2], hs.k, hs.w);
        slopes[r] = curve(grid[r * 3], grid[r * 3 + 1], grid[r * 3 + 2], hs.k, hs.d);
    }
    // The slope along s blends the row slopes with the plain t weights; the slope along t blends
    // the row positions with the t slopes.
    return {curve(rows[0], rows[1], rows[2], ht.k, ht.w), curve(slopes[0], slopes[1], slopes[2], ht.k, ht.w),
            curve(rows[0], rows[1], rows[2], ht.k, ht.d)};
}
} // namespace

QImage BackdropMesh::render(QSize size, const QColor& background) const
{
    std::array<Vec2, 9> where;
    std::array<Vec4, 9> paint;
    for (int i = 0; i < 9; ++i) {
        where[i] = {points[i].x(), points[i].y()};
        const QColor c = colors[i].toRgb();
        const double a = c.alphaF();
        // Premultiplied, so a transparent point adds no tint of its own while colours are blended.
        paint[i] = {{c.redF() * a, c.greenF() * a, c.blueF() * a, a}};
    }
    const double bg[3] = {background.redF(), background.greenF(), background.blueF()};
    QImage img(size, QImage::Format_RGB32);
    const int w = size.width(), h = size.height();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        const double py = (y + 0.5) / h;
        // The parameters span 0 to 2 and the picture 0 to 1, hence the factor 2. Every row starts
        // from the guess for an unbent mesh.
        double s = 0, t = 2 * py;
        for (int x = 0; x < w; ++x) {
            const double px = (x + 0.5) / w;
            if (x == 0)
                s = 2 * px;
            // Newton steps from the neighbour's answer: the mesh bends gently.
            for (int i = 0; i < 6; ++i) {
                const Place p = place(where, s, t);
                const double ex = p.at.x - px, ey = p.at.y - py;
                // Near enough: on a picture 1000 pixels wide this is a hundredth of a pixel.
                if (std::abs(ex) < 1e-5 && std::abs(ey) < 1e-5)
                    break;
                const double a = p.alongS.x, b = p.alongT.x;
                const double c = p.alongS.y, d = p.alongT.y;
                const double det = a * d - b * c;
                // The mesh is almost flat in some direction here, and dividing would throw the
                // guess far off; the present one is kept.
                if (std::abs(det) < 1e-12)
                    break;
                // The inverse of the 2 x 2 matrix applied to the error. Both lines use the error
                // and slopes from before the step, so the new s does not disturb t.
                s = std::clamp(s - (d * ex - b * ey) / det, 0.0, 2.0);
                t = std::clamp(t - (-c * ex + a * ey) / det, 0.0, 2.0);
            }
            const Vec4 c = surface(paint, s, t);
            // Cubic curves can overshoot their points, so alpha and the channels are clamped.
            const double a = std::clamp(c.v[3], 0.0, 1.0);
            int rgb[3];
            // The colour already contains its alpha: 0.25 at alpha 0.25 over a background of 0.1
            // gives 0.25 + 0.075 = 0.325, stored as 83.
            for (int k = 0; k < 3; ++k)
                rgb[k] = int(std::lround(std::clamp(c.v[k] + bg[k] * (1 - a), 0.0, 1.0) * 255));
            line[x] = qRgb(rgb[0], rgb[1], rgb[2]);
            // One pixel to the right on an unbent mesh; t carries over from this pixel's solution.
            s += 2.0 / w;
        }
    }
    return img;
}
