/*
 * Sets up a frameless tool window whose size, opacity and shape come from its own copy of the
 * look, then paints it in two layers: the rounded background first, the mark over it. With no
 * mark, painting ends after the background.
 */
#include "overlaypanel.h"

#include <QPainter>
#include <QPainterPath>

namespace overlay {

OverlayPanel::OverlayPanel(const QPixmap& mark, const OverlayLook& look)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
      m_look(look), m_mark(mark)
{
    // Leaves the corners outside the rounded shape see-through instead of filled with a window
    // background.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(m_look.size);
    setWindowOpacity(m_look.opacity);
}

void OverlayPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_look.cornerRadius, m_look.cornerRadius);
    painter.fillPath(shape, m_look.background);
    if (m_mark.isNull())
        return;
    // Scaled up or down to fit, keeping its proportions, centred in its area.
    const QRectF area(m_look.markRect);
    QSizeF fitted = m_mark.deviceIndependentSize();
    fitted.scale(area.size(), Qt::KeepAspectRatio);
    // A square 30x30 mark in the default area (9, 9, 15x8) shrinks to 8x8 and lands at (12.5, 9).
    const QRectF target(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    painter.drawPixmap(target, m_mark, QRectF(m_mark.rect()));
}

} // namespace overlay
