#pragma once
// The combination dial of a safe with a lock knob in its centre. A click fires the
// action; when on changes the dial turns through a short combination (on: right, back
// left, right again; off: a quarter turn left). While pending the dial spins.
#include "design/motion/quibanimatedvalue.h"
#include "layercache.h"
#include "spin.h"
#include "switchview.h"

#include <QImage>

struct VaultLook
{
    double w = 270, h = 280, margin = 40;
    double spinPeriod = 1.6;
};

// The marker: a triangle pointing down in its rectangle.
QPainterPath triangleShape(const QRectF& r);

class VaultDial final : public SwitchView
{
    Q_OBJECT
public:
    explicit VaultDial(SwitchState state, QWidget* parent = nullptr);

    // The dial's accumulated turn in degrees (clockwise), where it is heading and the
    // spin drawn on top of it.
    double turn() const { return m_turn.value(); }
    double turnTarget() const { return m_turn.target(); }
    double spinAngle() const { return m_spin.angle(); }
    int faceRenders() const { return m_faceRenders; }

protected:
    void stateChanged(const SwitchState& old) override;
    bool hitLogical(const QPointF& pos) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    void turnBy(double degrees, double response, double damping);
    const QImage& face(double dpr);
    // The still parts behind and in front of the dial.
    // The still layers: the housing (drawn from the frame alone), and the marker and the
    // lock knob over the dial.
    struct Back
    {
        QPointF centre;
        bool operator==(const Back&) const = default;
    };
    struct Front
    {
        QPointF centre;
        QColor accent;
        bool on = false;
        bool operator==(const Front&) const = default;
    };
    static void paintBack(QPainter& p, const Back& back);
    static void paintFront(QPainter& p, const Front& front);

    VaultLook m_look;
    QuibAnimatedValue m_turn{0.0};
    Spin m_spin;
    // The face with its ticks and numbers, drawn once per resolution and only turned; a
    // clear border of a few pixels around it.
    static constexpr double faceBorder = 2;
    QImage m_face;
    LayerCache<Back> m_back;
    LayerCache<Front> m_front;
    int m_faceRenders = 0;
};
