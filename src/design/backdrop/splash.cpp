/*
 * Holds constant route and colour data in board units, and the stateless geometry that turns it
 * into positions, paths and grid lines. The tables are built on first call and handed out by const
 * reference, so those references stay valid. A board fitted by cover() maps points into an area;
 * lengths along a line then go through pointAt() and part(), in the same units as the line's
 * points.
 */
#include "splash.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace Splash {

const QList<Polyline>& routes()
{
    // Each route ends at the centre (50, 100) and starts outside the board, so its start is out of
    // sight.
    static const QList<Polyline> list = {
        {{-5, 60}, {14, 60}, {14, 112}, {40, 112}, {40, 100}, {50, 100}},
        {{70, -5}, {70, 20}, {60, 20}, {60, 56}, {50, 56}, {50, 100}},
        {{105, 52}, {96, 52}, {96, 104}, {60, 104}, {60, 100}, {50, 100}},
        {{22, 205}, {22, 160}, {36, 160}, {36, 120}, {46, 120}, {46, 100}, {50, 100}},
        {{80, 205}, {80, 150}, {66, 150}, {66, 116}, {56, 116}, {56, 100}, {50, 100}},
        {{15, -5}, {15, 32}, {44, 32}, {44, 100}, {50, 100}},
        {{105, 140}, {98, 140}, {98, 110}, {84, 110}, {84, 100}, {50, 100}},
        {{-5, 124}, {12, 124}, {12, 134}, {34, 134}, {34, 112}, {44, 112}, {44, 100}, {50, 100}},
    };
    return list;
}

const QList<double>& delays()
{
    // Matched to the routes by index: a route added or moved there needs the same change here.
    static const QList<double> list = {0, 0.05, 0.1, 0.14, 0.07, 0.18, 0.12, 0.21};
    return list;
}

const QList<Polyline>& trails()
{
    static const QList<Polyline> list = [] {
        QList<Polyline> cut;
        for (const Polyline& r : routes())
            cut.append(toEdge(r, markRect));
        return cut;
    }();
    return list;
}

QColor bgCenter()
{
    return QColor::fromRgbF(0.05f, 0.36f, 0.26f);
}
QColor bgEdge()
{
    return QColor::fromRgbF(0.01f, 0.07f, 0.05f);
}
QColor line()
{
    return QColor::fromRgbF(0.24f, 1.0f, 0.63f);
}
QColor head()
{
    return QColor::fromRgbF(0.85f, 1.0f, 0.94f);
}

Board Board::cover(QSizeF area)
{
    // The larger ratio fills both directions and the overflow is cut equally at both ends: for 400
    // × 600, f is max(4, 3) = 4 and the offset is (0, -100).
    const double f = std::max(area.width() / boardWidth, area.height() / boardHeight);
    return {f, QPointF((area.width() - boardWidth * f) / 2, (area.height() - boardHeight * f) / 2)};
}

Polyline toEdge(const Polyline& route, const QRectF& rect)
{
    Polyline out;
    if (route.isEmpty())
        return out;
    out.append(route.first());
    for (int i = 1; i < route.size(); ++i) {
        const QPointF p = route[i - 1], q = route[i];
        if (!rect.contains(q)) {
            out.append(q);
            continue;
        }
        // Share of the way from p to q at the nearest border crossing. From (40, 112) to (40, 100)
        // the bottom edge at 108 gives k = 1/3, so the cut is at (40, 108).
        double k = 1.0;
        // A vertical piece never crosses the side edges at one point, and would divide by zero
        // here.
        if (p.x() != q.x())
            for (double x : {rect.left(), rect.right()}) {
                const double c = (x - p.x()) / (q.x() - p.x());
                const double y = p.y() + c * (q.y() - p.y());
                if (c >= 0 && c <= 1 && y >= rect.top() && y <= rect.bottom())
                    k = std::min(k, c);
            }
        if (p.y() != q.y())
            for (double y : {rect.top(), rect.bottom()}) {
                const double c = (y - p.y()) / (q.y() - p.y());
                const double x = p.x() + c * (q.x() - p.x());
                if (c >= 0 && c <= 1 && x >= rect.left() && x <= rect.right())
                    k = std::min(k, c);
            }
        out.append(p + k * (q - p));
        break;
    }
    return out;
}

double length(const Polyline& line)
{
    double sum = 0;
    for (int i = 1; i < line.size(); ++i)
        sum += std::hypot(line[i].x() - line[i - 1].x(), line[i].y() - line[i - 1].y());
    return sum;
}

QPointF pointAt(const Polyline& line, double d)
{
    if (line.isEmpty())
        return {};
    double rest = d;
    for (int i = 1; i < line.size(); ++i) {
        const QPointF a = line[i - 1], b = line[i];
        const double c = std::hypot(b.x() - a.x(), b.y() - a.y());
        // With corners (0, 0), (10, 0), (10, 10), d = 15 leaves 5 for the second piece: (10, 5). A
        // zero-length piece returns its start, avoiding 0 / 0; a d past the end gives the last
        // point.
        if (c >= rest)
            return c == 0 ? a : a + (rest / c) * (b - a);
        rest -= c;
    }
    return line.last();
}

QPainterPath part(const Polyline& line, double d0, double d1)
{
    QPainterPath path;
    if (d0 >= d1 || line.size() < 2)
        return path;
    path.moveTo(pointAt(line, d0));
    double at = 0;
    for (int i = 1; i < line.size(); ++i) {
        const double c = std::hypot(line[i].x() - line[i - 1].x(), line[i].y() - line[i - 1].y());
        const double start = at, end = at + c;
        // Advanced before the skip below, so pieces ahead of d0 still count towards the length.
        at = end;
        if (end <= d0)
            continue;
        if (d1 <= end) {
            path.lineTo(pointAt(line, d1));
            break;
        }
        if (start < d1)
            path.lineTo(line[i]);
    }
    return path;
}

QPainterPath grid(const Board& board, QSizeF area)
{
    QPainterPath path;
    const double step = board.step();
    if (step <= 0)
        return path;
    // fmod keeps the offset's sign: with offset -100 and step 40 the first line is at -20, just
    // outside, and the next at 20.
    for (double x = std::fmod(board.o.x(), step); x < area.width(); x += step) {
        path.moveTo(x, 0);
        path.lineTo(x, area.height());
    }
    for (double y = std::fmod(board.o.y(), step); y < area.height(); y += step) {
        path.moveTo(0, y);
        path.lineTo(area.width(), y);
    }
    return path;
}

// Cubic in and out, both halves meeting at 0.5; 0.25 gives 0.0625. Outside 0..1 it overshoots, so
// clamp u first.
double ease(double u)
{
    return u < 0.5 ? 4 * u * u * u : 1 - std::pow(2 - 2 * u, 3) / 2;
}

double clamp01(double u)
{
    return std::clamp(u, 0.0, 1.0);
}

} // namespace Splash
