#pragma once
// The rocker's still layers. Each is named by everything it is drawn from and drawn from
// that name alone, so a kept layer is made again exactly when one of these values changes.
#include "classiclook.h"

#include <QRectF>

class QPainter;
class QWidget;

namespace ClassicLayers {
// The two glows under the track (each weighted by the on change) and the track's fill.
struct Below
{
    QRectF track;
    ClassicGlow off, on;
    QColor from, to;
    bool operator==(const Below&) const = default;
};
void paint(QPainter& p, const Below& below);

// The track's outline.
struct Edge
{
    QRectF track;
    ClassicEdge edge;
    bool operator==(const Edge&) const = default;
};
void paint(QPainter& p, const Edge& edge);

// The knob's disc and its power symbol. The disc's glass shows the backdrop under it:
// that copy (by its cache key) and the part of it taken are in the name.
struct Knob
{
    QRectF disc;
    double symbol = 0;
    QColor accent;
    QuibPalette palette;
    ClassicLook look;
    qint64 backdrop = 0;
    QRectF backdropSource;
    bool operator==(const Knob&) const = default;
};
// `widget` is the one whose backdrop the glass shows.
void paint(QPainter& p, const QWidget* widget, const Knob& knob);
} // namespace ClassicLayers
