#pragma once
// The launch splash's fixed picture: a board 100 wide and 200 high whose centre is
// the mark; eight routes that run to it; their start delays; and the colours, which
// do not follow the theme. The backdrop draws the same routes faintly.

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QPainterPath;

namespace Splash {

using Polyline = QList<QPointF>;

const QList<Polyline>& routes();
const QList<double>& delays();
// The routes cut where they reach the mark's rectangle (made once).
const QList<Polyline>& trails();
inline constexpr QRectF markRect{34, 92, 32, 16};
inline constexpr QPointF centre{50, 100};
inline constexpr double boardWidth = 100, boardHeight = 200;

QColor bgCenter();
QColor bgEdge();
QColor line();
QColor head();

// The board covering an area: scale, offset and the grid step.
struct Board
{
    double f;
    QPointF o;
    double step() const { return 10 * f; }
    QPointF map(QPointF p) const { return {o.x() + p.x() * f, o.y() + p.y() * f}; }
    static Board cover(QSizeF area);
};

// The route up to where it first enters `rect`, ending on the rectangle's border.
Polyline toEdge(const Polyline& route, const QRectF& rect);

double length(const Polyline& line);
QPointF pointAt(const Polyline& line, double d);
// The part of the line between lengths d0 and d1 (empty when d0 >= d1).
QPainterPath part(const Polyline& line, double d0, double d1);

// The grid lines of the board over an area of width w and height h.
QPainterPath grid(const Board& board, QSizeF area);

double ease(double u);
double clamp01(double u);

} // namespace Splash
