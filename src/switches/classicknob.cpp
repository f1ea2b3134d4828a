/*
 * Paints the disc behind the power symbol: glass tinted with the palette's background when dark,
 * or a soft shadow under a white-centred gradient when light.
 */
#include "classicknob.h"

#include "design/controls/quibglass.h"
#include "softshadow.h"
#include "stylepaint.h"

#include <QPainter>
#include <QRadialGradient>

namespace ClassicKnob {
void paint(QPainter& painter, const QWidget* widget, const QRectF& disc, bool day, const QuibPalette& palette,
           const ClassicLook& look)
{
    QPainterPath circle;
    circle.addEllipse(disc);
    if (!day) {
        StylePaint::glass(painter, widget, circle,
                          QuibGlass{ClassicColors::alpha(palette.background, 0.35), true});
        return;
    }
    SoftShadow::paint(painter, QStringLiteral("knob"), circle, look.knobShadowBlur,
                      ClassicColors::alpha(Qt::black, look.knobShadowOpacity), look.knobShadowDown);
    // The gradient reaches a little past the rim: a 114 wide disc ends at 57 of 60, so its edge is
    // 95% of the way to knobDayRim.
    QRadialGradient g(disc.center(), look.knobGradientRadius);
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, look.knobDayRim);
    painter.fillPath(circle, g);
}
} // namespace ClassicKnob
