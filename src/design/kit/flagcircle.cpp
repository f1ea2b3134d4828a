/*
 * Paints a flag as an enlarged emoji cut to a circle and then strokes a translucent ring just
 * inside the edge. The static paint() does all the drawing through FlagDot, and the widget calls
 * it with its own flag and size, so other painters can get the same badge without a widget.
 */
#include "flagcircle.h"

#include "flagdot.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

FlagCircle::FlagCircle(QString flag, double size, QWidget* parent)
    : QWidget(parent), m_flag(std::move(flag)), m_size(size)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
}

void FlagCircle::setFlag(const QString& flag)
{
    if (m_flag == flag)
        return;
    m_flag = flag;
    update();
}

void FlagCircle::paint(QPainter& painter, const QRectF& circle, const QString& flag)
{
    const FlagCircleLook look;
    const double size = circle.width();
    // For a circle 20 wide, the emoji is 37 pixels in size, centred in a 74 by 74 area.
    const double big = look.emojiScale * size;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addEllipse(circle);
    painter.setClipPath(clip);
    // The oversized emoji overflows on every side; only its middle shows.
    const QRectF area(circle.center().x() - big, circle.center().y() - big, 2 * big, 2 * big);
    FlagDot::paint(painter, area, flag, big);
    painter.setClipping(false);
    QColor ring(Qt::white);
    ring.setAlphaF(float(look.ringOpacity));
    painter.setPen(QPen(ring, look.ringWidth));
    painter.setBrush(Qt::NoBrush);
    // A stroke straddles its path, so half the pen's width inwards (0.5 for a width of 1) puts its
    // outer edge on the circle.
    const double inset = look.ringWidth / 2;
    painter.drawEllipse(circle.adjusted(inset, inset, -inset, -inset));
    painter.restore();
}

QSize FlagCircle::sizeHint() const
{
    return QSize(int(std::ceil(m_size)), int(std::ceil(m_size)));
}

void FlagCircle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, QRectF(QPointF(0, 0), QSizeF(m_size, m_size)), m_flag);
}
