#pragma once
// The engine start/stop button in a metal bezel, ringed by a glowing status ring. One
// click fires the action; the ring dims once when a change starts.
#include "design/motion/quibanimatedvalue.h"
#include "switchview.h"

#include <QImage>

struct IgnitionLook
{
    double size = 230, margin = 44;
    double pressedScale = 0.95, pressedDarken = 0.05;
};

class IgnitionButton final : public SwitchView
{
    Q_OBJECT
public:
    explicit IgnitionButton(SwitchState state, QWidget* parent = nullptr);

    // What is drawn now, for tests.
    double ringOpacity() const { return m_state.pending ? m_ringPhase.value() : 1.0; }
    double pressAmount() const { return m_press.value(); }
    QString word() const { return m_state.on ? QStringLiteral("STOP") : QStringLiteral("START"); }

protected:
    void stateChanged(const SwitchState& old) override;
    bool hitLogical(const QPointF& pos) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage& base(double dpr);

    IgnitionLook m_look;
    QuibAnimatedValue m_onMix;
    QuibAnimatedValue m_ringPhase{1.0};
    QuibAnimatedValue m_press{0.0};
    // The bezel and the key's face, drawn once per resolution.
    QImage m_base;
};
