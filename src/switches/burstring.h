#pragma once
// The ring that flashes out from the power control when it turns on. It never takes
// clicks; at rest it is invisible and costs nothing.
#include "design/motion/quibanimatedvalue.h"
#include <QWidget>

struct BurstRingLook
{
    double diameter = 180, lineWidth = 3;
    double seconds = 0.7;
    double scaleBase = 0.7, scaleGrowth = 1.1, peakOpacity = 0.7;
};

class BurstRing final : public QWidget
{
    Q_OBJECT
public:
    explicit BurstRing(QWidget* parent = nullptr);
    // Fires when on turns true (not on the first value, not with reduce motion).
    void setOn(bool on);
    void setAccent(const QColor& accent);
    // Shrinks the ring about the centre, with the control it stands behind.
    void setZoom(double zoom) { m_zoom = zoom; }
    int fireCount() const { return m_fire; }
    // The ring's progress: 0 just fired, 1 at rest.
    double progress() const { return m_v.value(); }
    double shownScale() const;
    double shownOpacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BurstRingLook m_look;
    std::optional<bool> m_on;
    QColor m_accent;
    int m_fire = 0;
    double m_zoom = 1.0;
    QuibAnimatedValue m_v{1.0};
};
