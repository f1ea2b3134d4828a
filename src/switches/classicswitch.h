#pragma once
// The classic rocker: a capsule track with a round knob that slides left (off) or
// right (on), the word on the free side, and a power symbol on the knob. While pending
// the knob waits in the middle with a turning arc, the words blur away and a light
// band sweeps the track. Any click on the track calls the state's action once.
#include "classiclayers.h"
#include "classiclook.h"
#include "design/motion/frameticker.h"
#include "design/motion/quibanimatedvalue.h"
#include "layercache.h"
#include "shimmer.h"
#include "switchview.h"

class ClassicSwitch final : public SwitchView
{
    Q_OBJECT
public:
    explicit ClassicSwitch(SwitchState state, QWidget* parent = nullptr);

    // What is drawn now, for tests and neighbours.
    QRectF trackRect() const;
    double knobLeft() const; // in track coordinates (9 off, 177 on, 93 pending)
    double wordBlur() const;
    bool shimmerActive() const { return m_shimmer.active(); }
    bool arcShown() const { return m_pend.value() > 0.0; }
    double arcAngle() const;
    int flipCount() const { return m_flip; }
    double squashX() const { return m_squashX.value(); }
    double squashY() const { return m_squashY.value(); }
    bool lite() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void stateChanged(const SwitchState& old) override;
    bool hitLogical(const QPointF& pos) const override;

private:
    void refreshTickers();
    void bounce();
    // A frame of the pending look: only the sweeping band and the turning arc move.
    void updateMoving();
    QRectF bandRect() const;
    QRectF arcRect() const;
    void paintTrack(QPainter& p, const QuibPalette& pal, double onMix, double pend);
    void paintWords(QPainter& p, const QuibPalette& pal, double onMix, double pend) const;
    void paintKnob(QPainter& p, const QuibPalette& pal, double pend);

    ClassicLook m_look;
    int m_flip = 0;
    QuibAnimatedValue m_onMix;
    QuibAnimatedValue m_pend;
    QuibAnimatedValue m_knobX;
    QuibAnimatedValue m_squashX{1.0};
    QuibAnimatedValue m_squashY{1.0};
    QuibAnimatedValue m_symbolBounce{1.0};
    Shimmer m_shimmer;
    FrameTicker m_arcTicker;
    double m_arcStart = 0.0;
    QRectF m_lastBand; // the band of the last frame, in logical coordinates
    // The still layers: glow and track, outline, knob.
    LayerCache<ClassicLayers::Below> m_below;
    LayerCache<ClassicLayers::Edge> m_edge;
    LayerCache<ClassicLayers::Knob> m_knob;
};
