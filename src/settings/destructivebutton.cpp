#include "destructivebutton.h"

#include "design/controls/quibbuttonlabel.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibtheme.h"
#include "design/controls/systemcolors.h"

#include <QPainter>
#include <QPainterPath>

DestructiveButton::DestructiveButton(const QString& text, const QString& symbol, QWidget* parent)
    : QuibGlassButton(text, false, parent), m_symbol(symbol)
{
    setSymbol(symbol);
}

QColor DestructiveButton::labelColor()
{
    return SystemColors::red();
}

void DestructiveButton::paintContent(QPainter& painter)
{
    // On the dark theme the glass alone hardly shows over a dark card: a faint red wash
    // and edge mark the capsule.
    if (QuibTheme::shared().palette().dark) {
        painter.save();
        const QPainterPath capsule = quibCapsule(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        QColor wash = labelColor();
        wash.setAlphaF(darkWash);
        painter.fillPath(capsule, wash);
        QColor edge = labelColor();
        edge.setAlphaF(darkEdge);
        painter.setPen(QPen(edge, 1));
        painter.drawPath(capsule);
        painter.restore();
    }
    // The capsule's own label, in red.
    const QuibGlassButtonLook look;
    QuibButtonLabel{text(), m_symbol}.paint(
        painter, QRectF(rect()).adjusted(look.padX, look.padY, -look.padX, -look.padY),
        QuibFont::body(QFont::DemiBold), labelColor(), look.maxLines);
}
