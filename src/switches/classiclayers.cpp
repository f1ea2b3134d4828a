/*
 * Paints the switch's still layers, each from the value struct it is handed, plus the widget whose
 * backdrop the knob's glass needs. The track's fill, glows and outline share one capsule shape, so
 * they line up.
 */
#include "classiclayers.h"

#include "classicknob.h"
#include "design/controls/quibglyph.h"
#include "softshadow.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
QPainterPath trackCapsule(const QRectF& t)
{
    QPainterPath capsule;
    capsule.addRoundedRect(t, t.height() / 2, t.height() / 2);
    return capsule;
}
} // namespace

namespace ClassicLayers {
void paint(QPainter& p, const Below& below)
{
    const QPainterPath capsule = trackCapsule(below.track);
    // Both glows go down before the fill, so the track lies over them.
    for (const ClassicGlow& g : {below.off, below.on})
        SoftShadow::paint(p, QStringLiteral("track"), capsule, g.radius, g.color, g.down);
    QLinearGradient g(below.track.topLeft(), below.track.topRight());
    g.setColorAt(0, below.from);
    g.setColorAt(1, below.to);
    p.fillPath(capsule, g);
}

void paint(QPainter& p, const Edge& edge)
{
    p.setPen(QPen(edge.edge.color, edge.edge.width));
    p.setBrush(Qt::NoBrush);
    p.drawPath(trackCapsule(edge.track));
}

void paint(QPainter& p, const QWidget* widget, const Knob& knob)
{
    ClassicKnob::paint(p, widget, knob.disc, !knob.palette.dark, knob.palette, knob.look);
    const QPointF c = knob.disc.center();
    const double s = knob.symbol;
    // The symbol's box is built around the disc's centre, so a bouncing size grows evenly on all
    // sides.
    QuibGlyph(QStringLiteral("power"), s).paint(p, QRectF(c.x() - s / 2, c.y() - s / 2, s, s), knob.accent);
}
} // namespace ClassicLayers
