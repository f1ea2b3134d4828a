#pragma once
// What every power-control style shares: the state it draws, one button whose click
// calls the state's action, an optional press look, and its fixed frame with room
// around it for glows. Styles draw in logical coordinates (the frame centred in the
// unzoomed canvas); a zoom below 1 shrinks the whole drawing about the widget's centre.
#include "switchstate.h"

#include "design/controls/returnkey.h"

#include <QAbstractButton>

class PressScale;

class SwitchView : public QuibReturnButton<QAbstractButton>
{
    Q_OBJECT
public:
    void setState(SwitchState state);
    const SwitchState& state() const { return m_state; }

    // The style's own frame (for example 300 × 132 for the rocker).
    QSizeF frameSize() const { return m_frame; }
    // The frame in logical coordinates.
    QRectF frameRect() const;
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    // A widget position in logical coordinates.
    QPointF toLogical(const QPointF& widgetPos) const;
    QPointF toWidget(const QPointF& logicalPos) const;
    // Repaints only what covers a logical rectangle (a blinking lamp, a turning dial).
    void updateLogical(const QRectF& logical);
    // The press look's scale now (1 without one).
    double pressScale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    SwitchView(SwitchState state, QSizeF frame, double margin, bool pressLook, QWidget* parent);
    // Called after the state was replaced, with the one before.
    virtual void stateChanged(const SwitchState& old) = 0;
    // Whether a logical point takes clicks; the whole frame by default.
    virtual bool hitLogical(const QPointF& pos) const;
    // Calls the state's action; a copy runs, so the action may replace the state.
    void fire() const;
    // A click on the drawing: calls the action by default.
    virtual void activate(const QPointF& logicalPos);
    void mousePressEvent(QMouseEvent* event) override;
    // Sets up the painter for logical coordinates, zoom and press look included.
    void beginPaint(QPainter& p) const;
    bool hitButton(const QPoint& pos) const override;
    QSizeF logicalSize() const;

    SwitchState m_state;

private:
    QSizeF m_frame;
    double m_margin;
    double m_zoom = 1.0;
    QPointF m_pressAt;
    PressScale* m_press = nullptr;
};
