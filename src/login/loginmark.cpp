/*
 * Shows the logo image scaled to a chosen width, with a blurred shadow straight behind it as the
 * glow. The image's proportions set the height, and a palette change only recolours the shadow.
 */
#include "loginmark.h"

#include "design/backdrop/logo.h"
#include "design/controls/quibtheme.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

#include <cmath>

namespace {
struct LoginMarkLook
{
    double glowOpacity = 0.45;
    double glowRadius = 22;
};
} // namespace

LoginMark::LoginMark(QWidget* parent) : QWidget(parent), m_mark(Logo::markImage())
{
    auto* glow = new QGraphicsDropShadowEffect(this);
    glow->setOffset(0, 0);
    // A blur radius reaches about twice as far as a shadow radius of the same number.
    glow->setBlurRadius(2 * LoginMarkLook().glowRadius);
    setGraphicsEffect(glow);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, &LoginMark::updateGlow);
    updateGlow();
    setMarkWidth(m_width);
}

void LoginMark::setMarkWidth(double width)
{
    m_width = width;
    // A null image counts as square, which also avoids a division by zero; an image of 200 x 100
    // at width 112 gives 112 x 56.
    const double aspect = m_mark.isNull() ? 1.0 : double(m_mark.height()) / m_mark.width();
    setFixedSize(int(std::ceil(width)), int(std::ceil(width * aspect)));
    update();
}

void LoginMark::updateGlow()
{
    QColor c = QuibTheme::shared().palette().brand;
    c.setAlphaF(float(LoginMarkLook().glowOpacity));
    // The cast relies on the constructor installing this effect before it first calls
    // updateGlow().
    static_cast<QGraphicsDropShadowEffect*>(graphicsEffect())->setColor(c);
}

void LoginMark::paintEvent(QPaintEvent*)
{
    if (m_mark.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(rect()), m_mark);
}
