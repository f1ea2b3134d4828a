#include "splashview.h"

#include "design/motion/litegraphics.h"
#include "design/motion/quibframeclock.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {
// The ticker only keeps the frame clock running; its value is not used.
constexpr double tickerSpan = 3600;
} // namespace

SplashView::SplashView(std::function<bool()> ready, std::function<void()> onFinish, QWidget* parent)
    : QWidget(parent), m_ready(std::move(ready)), m_onFinish(std::move(onFinish)), m_start(QuibFrameClock::shared().now())
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    m_ticker.setCallback([this] { evaluate(); });
    m_t = rawAt(m_start);
}

double SplashView::rawAt(double now) const
{
    const double running = now - m_start - m_paused;
    if (LiteGraphics::shared().value())
        return std::max(running + liteLead, liteFloor);
    return running * rate;
}

SplashView::Watched SplashView::watch(double now, double raw) const
{
    const double t = m_frozenAt ? SplashScene::holdPoint : raw;
    return {raw >= SplashScene::holdPoint, !m_frozenAt || now - *m_frozenAt >= maxHold || m_ready(),
            t >= SplashScene::end};
}

void SplashView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_start = QuibFrameClock::shared().now();
    m_frozenAt.reset();
    m_paused = 0;
    m_seen.reset();
    keepTicking();
    evaluate();
}

void SplashView::keepTicking()
{
    if (m_finished || m_ticker.animating())
        return;
    if (QuibFrameClock::shared().instant()) {
        // Motion is switched off: the splash ends at once, after this event.
        QTimer::singleShot(0, this, [this] {
            m_start -= 3600;
            evaluate();
        });
        return;
    }
    m_ticker.animateTo(m_ticker.value() + tickerSpan, QuibTiming::linear(tickerSpan));
}

void SplashView::evaluate()
{
    if (m_finished)
        return;
    const double now = QuibFrameClock::shared().now();
    // Each reaction changes the state the values are read from; read again until calm.
    for (int round = 0; round < 4; ++round) {
        const double raw = rawAt(now);
        const Watched w = watch(now, raw);
        m_t = m_frozenAt ? SplashScene::holdPoint : raw;
        if (!m_seen) {
            m_seen = w;
            break;
        }
        const Watched before = *m_seen;
        m_seen = w;
        bool changed = false;
        if (w.hold && !before.hold && !m_ready() && m_paused == 0) {
            m_frozenAt = now;
            changed = true;
        }
        if (w.release && !before.release && m_frozenAt) {
            m_paused += now - *m_frozenAt;
            m_frozenAt.reset();
            changed = true;
        }
        if (w.finish && !before.finish) {
            m_finished = true;
            m_ticker.jumpTo(0.0);
            setAttribute(Qt::WA_OpaquePaintEvent, false);
            update();
            if (m_onFinish)
                m_onFinish();
            return;
        }
        if (!changed)
            break;
    }
    // While the frame is opaque nothing under the splash needs painting.
    const bool opaque = SplashScene::opaqueAt(m_t);
    if (opaque != testAttribute(Qt::WA_OpaquePaintEvent))
        setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    update();
    if (!m_ticker.animating() && isVisible())
        keepTicking();
}

void SplashView::paintEvent(QPaintEvent*)
{
    if (m_finished)
        return;
    QPainter p(this);
    m_scene.paint(p, QSizeF(size()), m_t);
}
