#include "splashview.h"

#include "design/motion/litegraphics.h"
#include "design/motion/quibframeclock.h"
#include "platform/poolpainter.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QtMath>

#include <algorithm>
#include <cmath>

SplashView::SplashView(std::function<bool()> ready, std::function<void()> onFinish, QWidget* parent)
    : QWidget(parent), m_ready(std::move(ready)), m_onFinish(std::move(onFinish)),
      m_start(QuibFrameClock::shared().now())
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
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
    m_bufferT = -1;
    keepTicking();
    evaluate();
}

void SplashView::keepTicking()
{
    if (m_finished || m_ticker.running())
        return;
    if (QuibFrameClock::shared().instant()) {
        // Motion is switched off: the splash ends at once, after this event.
        QTimer::singleShot(0, this, [this] {
            m_start -= 3600;
            evaluate();
        });
        return;
    }
    m_ticker.setRunning(true);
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
            m_ticker.setRunning(false);
            setAttribute(Qt::WA_OpaquePaintEvent, false);
            update();
            if (m_onFinish)
                m_onFinish();
            return;
        }
        if (!changed)
            break;
    }
    // While the frame is opaque nothing under the splash needs painting. When it starts to
    // fade out, what lies under it is painted once into a still that the fading scene is
    // drawn over, instead of every screen below repainting on every frame of the fade;
    // anything that changes below meanwhile shows when the splash is gone.
    if (!SplashScene::opaqueAt(m_t) && m_under.isNull() && isVisible())
        m_under = stillUnder();
    const bool opaque = SplashScene::opaqueAt(m_t) || !m_under.isNull();
    if (opaque != testAttribute(Qt::WA_OpaquePaintEvent))
        setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    // A held clock shows the same frame: it is not painted again.
    if (m_t != m_paintedT || m_paintedUnder != !m_under.isNull())
        invalidate();
    if (!m_ticker.running() && isVisible())
        keepTicking();
}

void SplashView::invalidate()
{
    const qreal dpr = devicePixelRatioF();
    if (m_bufferT >= 0 && m_bufferSize == size() && dpr == std::floor(dpr) &&
        SplashScene::sameBoard(m_bufferT, m_t)) {
        const QRegion changed = m_scene.changed(QSizeF(size()), m_bufferT, m_t);
        m_invalid += changed;
        update(changed);
        return;
    }
    m_invalid = rect();
    update();
}

// Keeps account of what the window's buffer holds after a paint of `region` at m_t.
void SplashView::painted(const QPainter& painter, const QRegion& region)
{
    QBackingStore* store = window()->backingStore();
    if (!store || !painter.paintEngine() || painter.paintEngine()->paintDevice() != store->paintDevice())
        return;
    // Pixels invalidated but not painted would hold an older frame than the rest.
    const bool whole = (m_invalid - region).isEmpty();
    m_bufferT = whole ? m_t : -1;
    m_bufferSize = size();
    m_invalid = QRegion();
}

QSize SplashView::framePixels() const
{
    const qreal dpr = devicePixelRatioF();
    return {qCeil(width() * dpr), qCeil(height() * dpr)};
}

QImage SplashView::frameImage() const
{
    QImage image(framePixels(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatioF());
    return image;
}

QImage SplashView::stillUnder()
{
    QWidget* below = parentWidget();
    if (!below)
        return {};
    QImage still = frameImage();
    still.fill(Qt::transparent);
    // An opaque widget hides its siblings from render(); the splash itself draws nothing.
    m_capturing = true;
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    below->render(&still, QPoint(), QRegion(geometry()),
                  QWidget::DrawWindowBackground | QWidget::DrawChildren);
    m_capturing = false;
    return still;
}

bool SplashView::paintInPlace(QPainter& painter, const QRegion& region)
{
    // Only a frame that covers the view: nothing of it is left to blend with what was there.
    // Asked for in part, only that part is painted, in whole device pixels.
    const qreal dpr = devicePixelRatioF();
    const bool whole = (QRegion(rect()) - region).isEmpty();
    if (!testAttribute(Qt::WA_OpaquePaintEvent) || (!whole && dpr != std::floor(dpr)) ||
        !painter.paintEngine())
        return false;
    QPaintDevice* device = painter.paintEngine()->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return false;
    auto& store = *static_cast<QImage*>(device);
    const QTransform& to = painter.deviceTransform();
    const QRectF target = to.mapRect(QRectF(rect()));
    const QRect pixels = target.toRect();
    if (to.type() > QTransform::TxScale || !qFuzzyCompare(to.m11(), dpr) || !qFuzzyCompare(to.m22(), dpr) ||
        QRectF(pixels) != target || pixels.size() != framePixels() || !store.rect().contains(pixels) ||
        store.depth() != 32)
        return false;
    // The view's part of the window's buffer, painted on the pool (the painter is idle meanwhile).
    QImage part(store.bits() + qsizetype(pixels.y()) * store.bytesPerLine() + pixels.x() * 4, pixels.width(),
                pixels.height(), store.bytesPerLine(), store.format());
    part.setDevicePixelRatio(dpr);
    const QSizeF area(size());
    const QRegion only = whole ? QRegion() : region & rect();
    PoolPainter::paint(part, [&](QPainter& p) { m_scene.paint(p, area, m_t, only, under()); });
    painted(painter, region);
    m_framesInPart += !whole;
    m_paintedT = m_t;
    m_paintedUnder = !m_under.isNull();
    // No frame of its own is kept: a paint of part of the view paints it anew.
    m_frame = QImage();
    m_paintedSize = QSize();
    ++m_framesInPlace;
    return true;
}

void SplashView::paintEvent(QPaintEvent* event)
{
    if (m_finished || m_capturing)
        return;
    QPainter painter(this);
    if (paintInPlace(painter, event->region()))
        return;
    // A full-window scene: painted on the pool, where its large fills run inline.
    if (m_frame.size() != framePixels())
        m_frame = frameImage();
    const QSizeF area(size());
    if (m_frame.size() != m_paintedSize || m_t != m_paintedT || m_paintedUnder != !m_under.isNull()) {
        PoolPainter::paint(m_frame, [&](QPainter& p) {
            // An opaque frame, or one shown over the still, covers it all anyway.
            if (!SplashScene::opaqueAt(m_t) && !under()) {
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.fillRect(QRectF(QPointF(0, 0), area), Qt::transparent);
                p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            }
            m_scene.paint(p, area, m_t, QRegion(), under());
        });
        m_paintedSize = m_frame.size();
        m_paintedT = m_t;
        m_paintedUnder = !m_under.isNull();
    }
    // An opaque frame replaces what is there: copied, not blended.
    if (testAttribute(Qt::WA_OpaquePaintEvent))
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(0, 0), m_frame);
    painted(painter, event->region());
}
