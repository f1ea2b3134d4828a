#include "logo.h"

#include "design/controls/quibtheme.h"
#include "platform/accessibility.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

namespace {
struct LogoLook
{
    double widthFactor = 1.2;
    double glowOpacity = 0.4;
    double glowRadius = 0.25; // of the size
};
} // namespace

Logo::Logo(double size, QWidget* parent)
    : QWidget(parent), m_size(size), m_mark(QStringLiteral(":/splash-mark.png"))
{
    const LogoLook look;
    setFixedSize(qRound(look.widthFactor * size), qRound(size));
    auto* glow = new QGraphicsDropShadowEffect(this);
    glow->setOffset(0, 0);
    // A blur radius reaches about twice as far as a shadow radius of the same number.
    glow->setBlurRadius(2 * look.glowRadius * size);
    setGraphicsEffect(glow);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, &Logo::updateGlow);
    updateGlow();
    // Decoration only: nothing for assistive technology to read.
    Accessibility::hide(this);
    setFocusPolicy(Qt::NoFocus);
}

void Logo::updateGlow()
{
    QColor c = QuibTheme::shared().palette().brand;
    c.setAlphaF(float(LogoLook().glowOpacity));
    static_cast<QGraphicsDropShadowEffect*>(graphicsEffect())->setColor(c);
}

void Logo::paintEvent(QPaintEvent*)
{
    if (m_mark.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QSizeF fit = QSizeF(m_mark.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), fit);
    target.moveCenter(QRectF(rect()).center());
    p.drawImage(target, m_mark);
}
