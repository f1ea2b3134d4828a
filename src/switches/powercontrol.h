#pragma once
// The big connect switch: the view of the chosen style, the burst ring behind it, a
// haptic request on every change of on, and one accessibility toggle for the whole.
// It never talks to the model; its owner builds the state and handles the action.
#include "switchstate.h"
#include "switchstyle.h"

#include <QWidget>

class BurstRing;
class SwitchView;

struct PowerControlLook
{
    // Room for the widest burst (1.8 × 180) around the switch and its glow.
    int canvasWidth = 388, canvasHeight = 330;
    // The keyboard focus ring's distance from the switch.
    int ringMargin = 8;
};

class PowerControl final : public QWidget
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

    SwitchView* view() const { return m_view; }
    // The style's view as its own class, or null for another style.
    template <class T> T* viewAs() const { return qobject_cast<T*>(m_view); }
    // The style's own frame, without room for glows or the ring.
    QSizeF frameSize() const;
    // Shrinks the whole control about its centre (the gallery's demos use 0.8).
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    // Null while reduced graphics is on.
    BurstRing* ring() const { return m_ring; }
    // Where the switch itself is drawn, in this widget's coordinates.
    QRect switchGeometry() const;
    // The switch's own frame, without its glows: what a reader and the focus ring outline.
    QRect switchFrame() const;

    QSize sizeHint() const override;
    bool focusRingShown() const;
    QRect focusRingRect() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildView();
    void followLite(bool lite);
    void place();

    PowerControlLook m_look;
    SwitchStyle m_style;
    SwitchState m_state;
    SwitchView* m_view = nullptr;
    double m_zoom = 1.0;
    BurstRing* m_ring = nullptr;
    bool m_keyboardFocus = false;
};
