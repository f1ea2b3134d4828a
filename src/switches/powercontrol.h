#pragma once
// The big connect switch: the view of the chosen style, the burst ring behind it, a
// haptic request on every change of on, and one accessibility toggle for the whole.
// It never talks to the model; its owner builds the state and handles the action.
#include "switchstate.h"
#include "switchstyle.h"

#include <QWidget>

class BurstRing;
class ClassicSwitch;

struct PowerControlLook
{
    // Room for the widest burst (1.8 × 180) around the switch and its glow.
    int canvasWidth = 388, canvasHeight = 330;
};

class PowerControl : public QWidget
{
    Q_OBJECT
public:
    PowerControl(SwitchStyle style, SwitchState state, QWidget* parent = nullptr);

    void setStyle(SwitchStyle style);
    void setState(SwitchState state);
    SwitchStyle style() const { return m_style; }
    const SwitchState& state() const { return m_state; }

    // The accessibility texts, looked up for display.
    QString accessibleLabel() const;
    QString accessibleValue() const;
    // What the accessibility default action does.
    void trigger();

    ClassicSwitch* view() const { return m_view; }
    // Null while reduced graphics is on.
    BurstRing* ring() const { return m_ring; }
    // Where the switch itself is drawn, in this widget's coordinates.
    QRect switchGeometry() const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildView();
    void followLite(bool lite);
    void place();

    PowerControlLook m_look;
    SwitchStyle m_style;
    SwitchState m_state;
    ClassicSwitch* m_view = nullptr;
    BurstRing* m_ring = nullptr;
};
