#pragma once
// The hooded figure: off, the hood lies on the shoulders and a bare face blinks and
// smiles; on, the hood is pulled up and two glowing eyes blink in the dark opening.
// While pending the whole figure breathes. Any click on its frame calls the action.
#include "breathe.h"
#include "design/motion/quibanimatedvalue.h"
#include "stylepaint.h"
#include "switchview.h"

#include <QImage>
#include <QPointer>

class SwitchStep;

struct HoodieLook
{
    double w = 240, h = 300, margin = 60;
    QColor hoodie = QColor::fromRgbF(0.1f, 0.22f, 0.17f);
    QColor hoodieLight = QColor::fromRgbF(0.16f, 0.32f, 0.25f);
    QColor skin = QColor::fromRgbF(0.93f, 0.78f, 0.66f);
    double breathAmount = 0.035, breathPeriod = 1.1;
    double blinkMin = 2.5, blinkMax = 5.0, blinkHold = 0.12, blinkEase = 0.08;
};

// The hood's dome in a rectangle: round on top, slightly wider than the rectangle at
// the middle of its sides, with a shallow arch for a base.
QPainterPath hoodShape(const QRectF& r);

class HoodieFigure final : public SwitchView
{
    Q_OBJECT
public:
    explicit HoodieFigure(SwitchState state, QWidget* parent = nullptr);

    // What is drawn now, for tests.
    double onMix() const { return m_onMix.value(); }
    double blinkAmount() const { return m_blink.value(); }
    bool blinkScheduled() const { return !m_nextBlink.isNull(); }
    double breathScale() const { return m_breathe.scale(); }
    int figureRenders() const { return m_figure.renders; }
    // Where the wait before each blink comes from: uniform from 2.5 s to 5 s unless
    // replaced (tests pin it).
    void setBlinkWaits(std::function<double()> waits) { m_waits = std::move(waits); }

protected:
    void stateChanged(const SwitchState& old) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // A part of the figure flattened once per look, so a breath only scales an image; a
    // clear border of a few pixels around it.
    // What a flattened part is drawn from: the on change and the blink in steps of 1/10000
    // (finer steps do not show), the accent and the resolution.
    struct FlatKey
    {
        qint64 on = -1, blink = 0;
        QRgb accent = 0;
        qreal dpr = 0;
        bool operator==(const FlatKey&) const = default;
    };
    struct Flat
    {
        QImage image;
        StylePaint::ImageOutline outline;
        FlatKey key;
        int renders = 0;
    };
    void scheduleBlink();
    void flatten(Flat& flat, const FlatKey& key, void (HoodieFigure::*draw)(QPainter&) const);
    void paintHalo(QPainter& p) const;
    void paintFigure(QPainter& p) const;
    // Repaints what the figure covers at any breath.
    void updateBreath();

    HoodieLook m_look;
    QuibAnimatedValue m_onMix;
    QuibAnimatedValue m_blink{0.0};
    Breathe m_breathe;
    QPointer<SwitchStep> m_nextBlink;
    std::function<double()> m_waits;
    static constexpr double figureBorder = 2;
    // The halo behind, and the figure without it: a blink redraws only the figure.
    Flat m_halo;
    Flat m_figure;
};
