/*
 * Makes and blends lifts, and draws a view's snapshot under one. A transition mixes a hidden lift
 * with the identity by its progress, and paint() turns the result into a painter transform and
 * opacities.
 */
#include "quiblift.h"

#include <QPainter>

#include <algorithm>

QuibLift QuibLift::hidden(bool scaled, bool blurred, double rise)
{
    return {scaled ? hiddenScale : 1.0, blurred ? hiddenBlur : 0.0, 0.0, rise};
}

QuibLift QuibLift::mix(const QuibLift& a, const QuibLift& b, double t)
{
    const auto lerp = [t](double x, double y) { return x + (y - x) * t; };
    return {lerp(a.scale, b.scale), lerp(a.blur, b.blur), lerp(a.opacity, b.opacity), lerp(a.rise, b.rise)};
}

void QuibLift::paint(QPainter& painter, const QRectF& rect, const QPixmap& snapshot,
                     const QPixmap& blurredSnapshot) const
{
    if (opacity <= 0.0 || snapshot.isNull())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF c = rect.center();
    // Moves the origin to the shifted centre before scaling, so the scale is about the centre and
    // the rise counts in unscaled height.
    painter.translate(c.x(), c.y() + rise * rect.height());
    painter.scale(scale, scale);
    painter.translate(-c);
    // With blur 3 of 6 the share is 0.5: both pictures are drawn at half the base opacity.
    const double blurShare = std::clamp(blur / hiddenBlur, 0.0, 1.0);
    const double base = painter.opacity() * opacity;
    if (blurShare < 1.0 || blurredSnapshot.isNull()) {
        painter.setOpacity(base * (blurredSnapshot.isNull() ? 1.0 : 1.0 - blurShare));
        painter.drawPixmap(rect, snapshot, QRectF(snapshot.rect()));
    }
    if (blurShare > 0.0 && !blurredSnapshot.isNull()) {
        painter.setOpacity(base * blurShare);
        painter.drawPixmap(rect, blurredSnapshot, QRectF(blurredSnapshot.rect()));
    }
    painter.restore();
}
