/*
 * Steps the attached values and then the subscribed tickers from a single timer. Both lists hold
 * plain pointers, so an object must leave its list before it dies. During a tick, removal only
 * nulls the slot, which keeps the indexes valid, and the end of the tick erases the nulls. The
 * timer is started only while there is work and the clock is not manual; in manual mode advance()
 * moves the time and ticks.
 */
#include "quibframeclock.h"

#include "design/motion/frameticker.h"
#include "design/motion/quibanimatedvalue.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {
int frameIntervalMs()
{
    double rate = 60.0;
    // No screen, or a reported rate below 30, leaves the rate at 60.
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && screen->refreshRate() >= 30.0)
        rate = screen->refreshRate();
    // Whole milliseconds: 60 Hz gives 17 and 144 Hz gives 7. The floor of 1 keeps a very high rate
    // from rounding to 0.
    return std::max(1, int(std::lround(1000.0 / rate)));
}
} // namespace

QuibFrameClock& QuibFrameClock::shared()
{
    static QuibFrameClock* clock = new QuibFrameClock();
    return *clock;
}

QuibFrameClock::QuibFrameClock()
{
    m_elapsed.start();
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &QuibFrameClock::tick);
}

double QuibFrameClock::now() const
{
    return m_manual ? m_manualNow : double(m_elapsed.nsecsElapsed()) / 1e9;
}

int QuibFrameClock::activeCount() const
{
    const auto live = [](auto* p) { return p != nullptr; };
    return int(std::count_if(m_values.begin(), m_values.end(), live) +
               std::count_if(m_tickers.begin(), m_tickers.end(), live));
}

void QuibFrameClock::setInstant(bool instant)
{
    if (m_instant == instant)
        return;
    m_instant = instant;
    if (instant) {
        // Finishing calls back into detach(); work on a copy.
        const auto running = m_values;
        // An earlier callback may have destroyed an object in the copy, so each pointer is looked
        // up in the live list before it is used.
        for (QuibAnimatedValue* v : running)
            if (v && std::find(m_values.begin(), m_values.end(), v) != m_values.end())
                v->finish();
        const auto tickers = m_tickers;
        for (FrameTicker* ticker : tickers)
            if (std::find(m_tickers.begin(), m_tickers.end(), ticker) != m_tickers.end())
                ticker->frame();
        if (!wanted())
            m_timer.stop();
    } else {
        startTimerIfNeeded();
    }
    Q_EMIT instantChanged(instant);
}

void QuibFrameClock::setManual(bool manual)
{
    if (manual == m_manual)
        return;
    // Manual time takes over from the real elapsed time, so going manual makes no jump.
    m_manualNow = double(m_elapsed.nsecsElapsed()) / 1e9;
    m_manual = manual;
    if (manual)
        m_timer.stop();
    else
        startTimerIfNeeded();
}

void QuibFrameClock::advance(double seconds)
{
    if (!m_manual)
        return;
    m_manualNow += seconds;
    tick();
}

void QuibFrameClock::attach(QuibAnimatedValue* value)
{
    if (std::find(m_values.begin(), m_values.end(), value) == m_values.end())
        m_values.push_back(value);
    startTimerIfNeeded();
}

void QuibFrameClock::detach(QuibAnimatedValue* value)
{
    std::replace(m_values.begin(), m_values.end(), value, static_cast<QuibAnimatedValue*>(nullptr));
    if (!m_ticking) {
        std::erase(m_values, nullptr);
        if (!wanted())
            m_timer.stop();
    }
}

void QuibFrameClock::subscribe(FrameTicker* ticker)
{
    if (std::find(m_tickers.begin(), m_tickers.end(), ticker) == m_tickers.end())
        m_tickers.push_back(ticker);
    startTimerIfNeeded();
}

void QuibFrameClock::unsubscribe(FrameTicker* ticker)
{
    std::replace(m_tickers.begin(), m_tickers.end(), ticker, static_cast<FrameTicker*>(nullptr));
    if (!m_ticking) {
        std::erase(m_tickers, nullptr);
        if (!wanted())
            m_timer.stop();
    }
}

bool QuibFrameClock::wanted() const
{
    // In instant mode tickers alone do not keep the timer running, while attached values still do.
    return !m_values.empty() || (!m_instant && !m_tickers.empty());
}

void QuibFrameClock::startTimerIfNeeded()
{
    // A running timer is left alone, since starting it again would put off the next frame.
    if (!m_manual && wanted() && !m_timer.isActive())
        m_timer.start(frameIntervalMs());
}

void QuibFrameClock::tick()
{
    ++m_ticks;
    // Read once, so the values stepped in this tick agree on the time.
    const double t = now();
    m_ticking = true;
    // Callbacks may start or destroy other values: index-based walk, slots nulled on detach.
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        QuibAnimatedValue* v = m_values[i];
        if (v && !v->step(t)) {
            // Slot and flag are cleared before the last notification, so a callback may start a
            // new motion: the value then attaches again in a new slot at the end, which this walk
            // still reaches. A callback that destroys the value is fine too, as v is not used
            // afterwards.
            m_values[i] = nullptr;
            v->m_attached = false;
            v->notify();
        }
    }
    if (!m_instant) {
        // Tickers subscribed during this walk get their first frame on the next tick.
        const std::size_t count = m_tickers.size();
        for (std::size_t i = 0; i < count; ++i)
            if (FrameTicker* ticker = m_tickers[i])
                ticker->frame();
    }
    m_ticking = false;
    std::erase(m_values, nullptr);
    std::erase(m_tickers, nullptr);
    if (!wanted())
        m_timer.stop();
}
