#pragma once
// The one clock that drives every running animation. It ticks at display rate only
// while something animates or a continuous drawing (a FrameTicker) is subscribed, and
// stops as soon as neither is left, so an idle window costs no timer wake-ups and no
// repaints.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <vector>

class FrameTicker;
class QuibAnimatedValue;

class QuibFrameClock final : public QObject
{
    Q_OBJECT
public:
    static QuibFrameClock& shared();

    // Seconds on the clock's own monotonic time line.
    double now() const;
    bool running() const { return m_timer.isActive(); }
    // Running animations and subscribed continuous drawings.
    int activeCount() const;
    quint64 tickCount() const { return m_ticks; }

    // The global switch: while set, every animation jumps straight to its end and
    // continuous drawings hold still (they are called once when it is set).
    void setInstant(bool instant);
    bool instant() const { return m_instant; }

    // Tests drive time by hand: the timer stays off and advance() steps the clock.
    void setManual(bool manual);
    void advance(double seconds);

Q_SIGNALS:
    void instantChanged(bool instant);

private:
    friend class QuibAnimatedValue;
    friend class FrameTicker;
    QuibFrameClock();
    void attach(QuibAnimatedValue* value);
    void detach(QuibAnimatedValue* value);
    void subscribe(FrameTicker* ticker);
    void unsubscribe(FrameTicker* ticker);
    bool wanted() const;
    void tick();
    void startTimerIfNeeded();

    QTimer m_timer;
    QElapsedTimer m_elapsed;
    std::vector<QuibAnimatedValue*> m_values;
    std::vector<FrameTicker*> m_tickers;
    bool m_instant = false;
    bool m_manual = false;
    bool m_ticking = false;
    double m_manualNow = 0.0;
    quint64 m_ticks = 0;
};
