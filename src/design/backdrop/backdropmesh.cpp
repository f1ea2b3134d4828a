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

// Cubic Hermite through three values with central tangents, at s in [0, 2].
Vec4 curve(const Vec4& a, const Vec4& b, const Vec4& c, double s)
{
    const Vec4 m[3] = {b - a, (c - a) * 0.5, c - b};
    const Vec4 v[3] = {a, b, c};
    const int k = s < 1 ? 0 : 1;
    const double u = std::clamp(s - k, 0.0, 1.0);
    const double u2 = u * u, u3 = u2 * u;
    return v[k] * (2 * u3 - 3 * u2 + 1) + m[k] * (u3 - 2 * u2 + u) + v[k + 1] * (-2 * u3 + 3 * u2) +
           m[k + 1] * (u3 - u2);
}

Vec4 surface(const std::array<Vec4, 9>& grid, double s, double t)
{
    Vec4 rows[3];
    for (int r = 0; r < 3; ++r)
        rows[r] = curve(grid[r * 3], grid[r * 3 + 1], grid[r * 3 + 2], s);
    return curve(rows[0], rows[1], rows[2], t);
}
} // namespace

QImage BackdropMesh::render(QSize size, const QColor& background) const
{
    std::array<Vec4, 9> where, paint;
    for (int i = 0; i < 9; ++i) {
        where[i] = {{points[i].x(), points[i].y(), 0, 0}};
        const QColor c = colors[i].toRgb();
        const double a = c.alphaF();
        paint[i] = {{c.redF() * a, c.greenF() * a, c.blueF() * a, a}};
    }
    const double bg[3] = {background.redF(), background.greenF(), background.blueF()};
    QImage img(size, QImage::Format_RGB32);
    const int w = size.width(), h = size.height();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        const double py = (y + 0.5) / h;
        double s = 0, t = 2 * py;
        for (int x = 0; x < w; ++x) {
            const double px = (x + 0.5) / w;
            if (x == 0)
                s = 2 * px;
            // Newton steps from the neighbour's answer: the mesh bends gently.
            for (int i = 0; i < 6; ++i) {
                const Vec4 p = surface(where, s, t);
                const double ex = p.v[0] - px, ey = p.v[1] - py;
                if (std::abs(ex) < 1e-5 && std::abs(ey) < 1e-5)
                    break;
                constexpr double e = 1e-4;
                const Vec4 ps = surface(where, s + e, t), pt = surface(where, s, t + e);
                const double a = (ps.v[0] - p.v[0]) / e, b = (pt.v[0] - p.v[0]) / e;
                const double c = (ps.v[1] - p.v[1]) / e, d = (pt.v[1] - p.v[1]) / e;
                const double det = a * d - b * c;
                if (std::abs(det) < 1e-12)
                    break;
                s = std::clamp(s - (d * ex - b * ey) / det, 0.0, 2.0);
                t = std::clamp(t - (-c * ex + a * ey) / det, 0.0, 2.0);
            }
            const Vec4 c = surface(paint, s, t);
            const double a = std::clamp(c.v[3], 0.0, 1.0);
            int rgb[3];
            for (int k = 0; k < 3; ++k)
                rgb[k] = int(std::lround(std::clamp(c.v[k] + bg[k] * (1 - a), 0.0, 1.0) * 255));
            line[x] = qRgb(rgb[0], rgb[1], rgb[2]);
            s += 2.0 / w;
        }
    }
    return img;
}
