#pragma once
// The press look of the big controls: the label shrinks to 0.94 while the pointer is
// held down on the button and springs back on release.
#include "design/motion/quibanimatedvalue.h"
#include <QObject>

class QAbstractButton;

struct PressScaleLook
{
    double pressed = 0.94;
    double response = 0.3, damping = 0.6;
};

class PressScale final : public QObject
{
    Q_OBJECT
public:
    // Follows the button's pressed state and repaints it on each frame.
    explicit PressScale(QAbstractButton* button);
    double scale() const { return m_scale.value(); }

private:
    void follow(bool pressed);
    PressScaleLook m_look;
    QuibAnimatedValue m_scale{1.0};
};
