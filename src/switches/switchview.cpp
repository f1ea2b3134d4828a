/*
 * Maps between widget pixels and a style's own coordinates, and turns a click into a call of the
 * state's action. A press stores its logical point, the base button decides whether a click
 * follows, and activate() then receives that point. Painting uses the same centre and zoom as hit
 * testing, plus the press scale.
 */
#include "switchview.h"

#include "design/controls/quibtheme.h"
#include "design/motion/pressscale.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

SwitchView::SwitchView(SwitchState state, QSizeF frame, double margin, bool pressLook, QWidget* parent)
    : QuibReturnButton(parent), m_state(std::move(state)), m_frame(frame), m_margin(margin)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    if (pressLook)
        m_press = new PressScale(this);
    QuibTheme::follow(this);
    connect(this, &QAbstractButton::clicked, this, [this] { activate(m_pressAt); });
}

// The constructor doesn't pass through here, so a style must act on its initial state itself.
void SwitchView::setState(SwitchState state)
{
    SwitchState old = std::exchange(m_state, std::move(state));
    stateChanged(old);
}

QSizeF SwitchView::logicalSize() const
{
    return QSizeF(m_frame.width() + 2 * m_margin, m_frame.height() + 2 * m_margin);
}

QRectF SwitchView::frameRect() const
{
    return QRectF(QPointF(m_margin, m_margin), m_frame);
}

// The zoom must be above 0, since toLogical() divides by it.
void SwitchView::setZoom(double zoom)
{
    if (m_zoom == zoom)
        return;
    m_zoom = zoom;
    updateGeometry();
    update();
}

double SwitchView::pressScale() const
{
    return m_press ? m_press->scale() : 1.0;
}

QPointF SwitchView::toLogical(const QPointF& widgetPos) const
{
    const QPointF c = QRectF(rect()).center();
    const QSizeF l = logicalSize();
    // At zoom 0.5, a point 10 pixels right of the widget's centre lies 20 units right of the
    // canvas centre. The press scale is left out, so hits stay put while the drawing scales.
    return (widgetPos - c) / m_zoom + QPointF(l.width() / 2, l.height() / 2);
}

QPointF SwitchView::toWidget(const QPointF& logicalPos) const
{
    const QSizeF l = logicalSize();
    return (logicalPos - QPointF(l.width() / 2, l.height() / 2)) * m_zoom + QRectF(rect()).center();
}

void SwitchView::updateLogical(const QRectF& logical)
{
    const QRectF r(toWidget(logical.topLeft()), toWidget(logical.bottomRight()));
    update(r.toAlignedRect().adjusted(-1, -1, 1, 1));
}

QSize SwitchView::sizeHint() const
{
    const QSizeF l = logicalSize() * m_zoom;
    return QSize(qCeil(l.width()), qCeil(l.height()));
}

void SwitchView::beginPaint(QPainter& p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF l = logicalSize();
    p.translate(QRectF(rect()).center());
    const double s = m_zoom * pressScale();
    p.scale(s, s);
    p.translate(-l.width() / 2, -l.height() / 2);
}

bool SwitchView::hitLogical(const QPointF& pos) const
{
    return frameRect().contains(pos);
}

bool SwitchView::hitButton(const QPoint& pos) const
{
    return hitLogical(toLogical(QPointF(pos)));
}

void SwitchView::fire() const
{
    const std::function<void()> action = m_state.action;
    if (action)
        action();
}

void SwitchView::activate(const QPointF&)
{
    fire();
}

void SwitchView::mousePressEvent(QMouseEvent* event)
{
    // Stored before the base handler runs; the click that follows on release reports this point,
    // not the release point.
    m_pressAt = toLogical(event->position());
    QAbstractButton::mousePressEvent(event);
}
