#pragma once
// A lever switch in a dark housing under a red flip-up safety cover. The first tap
// lifts the cover; only with the cover up does a tap on the lever call the action.
// The cover drops back by itself 4 s after the last tap.
#include "design/motion/quibanimatedvalue.h"
#include "lampblink.h"
#include "switchview.h"

#include <QPointer>

class SwitchStep;

struct CoveredToggleLook
{
    double w = 200, h = 250, margin = 44;
    double closeAfter = 4.0;
    double openAngle = -120.0, perspective = 0.5;
};

class CoveredToggle final : public SwitchView
{
    Q_OBJECT
public:
    explicit CoveredToggle(SwitchState state, QWidget* parent = nullptr);

    bool isOpen() const { return m_open; }
    // What is drawn now, for tests.
    double coverAngle() const { return m_openMix.value() * m_look.openAngle; }
    double leverOffset() const; // the lever's centre below (+) or above (−) the socket's
    double lampOpacity() const { return m_state.pending ? m_lamp.opacity() : 1.0; }
    // Where the parts are, in logical coordinates.
    QRectF coverRect() const;
    QPointF socketCentre() const;
    QRectF lampArea() const;

protected:
    void stateChanged(const SwitchState& old) override;
    bool hitLogical(const QPointF& pos) const override;
    void activate(const QPointF& pos) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setOpen(bool open);
    void scheduleClose();
    void paintCover(QPainter& p) const;

    CoveredToggleLook m_look;
    bool m_open = false;
    QuibAnimatedValue m_openMix{0.0};
    QuibAnimatedValue m_onMix;
    LampBlink m_lamp;
    QPointer<SwitchStep> m_closeTask;
};
