#pragma once
// The launch splash over the whole window. Its clock runs on the shared frame clock
// (so tests move it by hand): t grows 1.4 per second (reduced graphics: starts at 1.36
// and runs one per second). At t = 1.68, if the app is not ready yet (`ready` says so),
// the picture holds until it is, for at most one second and only once; at t = 2.0 the
// scene has faded out and `onFinish` runs once. Clicks pass through to the content below.
// Whoever owns the readiness calls `readyChanged()` when it changes.

#include "design/backdrop/splashscene.h"
#include "design/motion/frameticker.h"

#include <QImage>

#include <QWidget>

#include <functional>
#include <optional>

class SplashView final : public QWidget
{
    Q_OBJECT
public:
    SplashView(std::function<bool()> ready, std::function<void()> onFinish, QWidget* parent = nullptr);
    void readyChanged() { evaluate(); }

    double t() const { return m_t; }
    bool held() const { return m_frozenAt.has_value(); }
    bool finished() const { return m_finished; }
    // Whether the splash hides everything under it (shown, and not yet fading out).
    bool covers() const { return !m_finished && isVisible() && SplashScene::opaqueAt(m_t); }
    // Seconds the clock has been held in total.
    double paused() const { return m_paused; }
    // Frames painted straight into the window's buffer, with no frame of their own to copy.
    int framesInPlace() const { return m_framesInPlace; }
    // Of those, the frames painted only where they differ from the one before.
    int framesInPart() const { return m_framesInPart; }

    static constexpr double rate = 1.4, maxHold = 1.0, liteLead = 0.76, liteFloor = 1.36;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Watched
    {
        bool hold, release, finish;
    };
    void evaluate();
    Watched watch(double now, double raw) const;
    double rawAt(double now) const;
    void keepTicking();
    QSize framePixels() const;
    QImage frameImage() const;
    QImage stillUnder();
    // The still the fading scene is shown over, once there is one of the view's size.
    const QImage* under() const { return m_under.isNull() ? nullptr : &m_under; }
    bool paintInPlace(QPainter& painter, const QRegion& region);
    void invalidate();
    void painted(const QPainter& painter, const QRegion& region);

    std::function<bool()> m_ready;
    std::function<void()> m_onFinish;
    SplashScene m_scene;
    FrameTicker m_ticker{[this] { evaluate(); }};
    QImage m_frame; // the last frame, for paints of part of the view (see paintEvent)
    QImage m_under; // what lies under the splash, once it starts to fade out
    // What m_frame holds: a paint asked for by the system alone copies it again.
    QSize m_paintedSize;
    double m_paintedT = -1;
    bool m_paintedUnder = false;
    // The frame the window's buffer holds outside what has been invalidated since (t < 0:
    // unknown), so that the next frame need invalidate only where the two differ.
    double m_bufferT = -1;
    QSize m_bufferSize;
    QRegion m_invalid;
    bool m_capturing = false;
    double m_start;
    std::optional<double> m_frozenAt;
    double m_paused = 0;
    double m_t = 0;
    std::optional<Watched> m_seen;
    bool m_finished = false;
    int m_framesInPlace = 0;
    int m_framesInPart = 0;
};
