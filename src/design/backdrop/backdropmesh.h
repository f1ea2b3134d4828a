#pragma once
// A 3 × 3 mesh gradient: nine points (unit square, rows from the top left) with a
// colour each, the points and colours joined by smooth (cubic) curves in both
// directions. Rendered per pixel by solving for each pixel's place on the mesh.

#include <QColor>
#include <QImage>
#include <QPointF>

#include <array>

struct BackdropMesh
{
    std::array<QPointF, 9> points;
    std::array<QColor, 9> colors;

    // The mesh over `background`, at `size` pixels.
    QImage render(QSize size, const QColor& background) const;
};
