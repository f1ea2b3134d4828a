/*
 * Draws an arc whose start angle comes from the shared frame clock, so no angle is stored between
 * paints.
 */
#include "minispinner.h"

#include <QPainter>
#include <cmath>

void MiniSpinner::paint(QPainter& painter, const QRectF& rect, const QColor& color) const
{
    const MiniSpinnerLook look;
    // Taking off the pen's width keeps the stroke inside rect: a side of 20 gives a circle of
    // 18.4.
    const double d = std::min(rect.width(), rect.height()) - look.width;
    const QRectF circle(rect.center().x() - d / 2, rect.center().y() - d / 2, d, d);
    const double turn = std::fmod(FrameTicker::now(), look.seconds) / look.seconds;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, look.width, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // drawArc counts sixteenths of a degree, and negative angles run clockwise; half a turn is
    // -2880.
    painter.drawArc(circle, int(-turn * 360 * 16), int(-look.sweep * 360 * 16));
    painter.restore();
}
