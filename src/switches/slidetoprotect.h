#pragma once
// A capsule track with a round glass knob: drag the knob to the far end to switch
// protection on, back to the start to switch it off; a plain click on the capsule
// fires the action too. When the view first comes on screen a band of contrast colour
// sweeps across the label three times (not with reduced graphics).
#include "design/motion/quibanimatedvalue.h"
#include "layercache.h"
#include "switchview.h"
#include <QPointF>
#include <optional>

struct SlideLook
{
    double w = 320, h = 84, margin = 20;
    double minDrag = 10, commit = 0.8;
    double sweepSeconds = 2.2;
    int sweeps = 3;
};

class SlideToProtect final : public SwitchView
{
    Q_OBJECT
public:
    explicit SlideToProtect(SwitchState state, QWidget* parent = nullptr);

    double travel() const { return m_look.w - m_look.h; }
    // The part of the drag that counts (it springs back to 0 after release).
    double drag() const { return m_drag.value(); }
    // The knob's leading edge along the track, clamped to [0, travel].
    double knobOffset() const;
    double labelOpacity() const;
    QString label() const;
    // The sweep's progress: 0 at rest before it starts, 3 once it has run three times.
    double sweep() const { return m_sweep.value(); }
    bool sweepStarted() const { return m_sweepStarted; }

protected:
    void stateChanged(const SwitchState& old) override;
    bool hitLogical(const QPointF& pos) const override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF knobRect() const;
    // The track: a kept layer while only the label's ink moves.
    struct Track
    {
        QRectF frame;
        QColor fill, edge;
        bool operator==(const Track&) const = default;
    };
    static void paintTrack(QPainter& p, const Track& track);

    SlideLook m_look;
    QuibAnimatedValue m_onMix;
    QuibAnimatedValue m_drag{0.0};
    QuibAnimatedValue m_sweep{0.0};
    LayerCache<Track> m_track;
    bool m_sweepStarted = false;
    // The press being followed: where it began, and whether it is a drag of the knob.
    std::optional<QPointF> m_pressAt;
    bool m_onKnob = false;
    bool m_dragging = false;
};
