#include "quibtransitionlayer.h"

#include "design/motion/litegraphics.h"
#include "design/motion/quibcover.h"
#include "platform/imageblur.h"

#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QPainter>

namespace {
// Snapshots are blurred at half size: enough for a 6-px blur.
constexpr int snapshotDownscale = 2;
} // namespace

QuibTransitionLayer::QuibTransitionLayer(QWidget* content, QWidget* parent)
    : HintForwarder(parent), m_content(content)
{
    m_content->setParent(this);
    m_progress.setCallback([this] { onFrame(); });
}

QuibLift QuibTransitionLayer::currentLift() const
{
    const QuibLift& hidden = m_shown ? m_transition.insertedFrom : m_transition.removedTo;
    return QuibLift::mix(hidden, QuibLift::identity(), m_progress.value());
}

void QuibTransitionLayer::resizeEvent(QResizeEvent*)
{
    m_content->setGeometry(rect());
}

void QuibTransitionLayer::takeSnapshot()
{
    m_content->setGeometry(rect());
    if (QLayout* l = m_content->layout())
        l->activate();
    // Only what the content draws: grab() would put the window colour behind a
    // transparent widget, and that band would move with the snapshot.
    const qreal dpr = devicePixelRatioF();
    m_snapshot = QPixmap(size() * dpr);
    m_snapshot.setDevicePixelRatio(dpr);
    m_snapshot.fill(Qt::transparent);
    if (!size().isEmpty())
        m_content->render(&m_snapshot, QPoint(), QRegion(rect()), QWidget::DrawChildren);
    const bool blurs = m_transition.insertedFrom.blur > 0.0 || m_transition.removedTo.blur > 0.0;
    m_blurred = blurs && !m_snapshot.isNull()
                    ? QPixmap::fromImage(
                          ImageBlur::blurred(m_snapshot.toImage(), QuibLift::hiddenBlur, snapshotDownscale))
                    : QPixmap();
}

void QuibTransitionLayer::setShown(bool shown, const QuibTransition& transition, const QuibTiming& fallback)
{
    if (shown == m_shown && !m_progress.animating())
        return;
    m_transition = transition;
    if (QuibCover::covered(this)) {
        // Nobody sees it move: it stands where it would end, with no snapshot taken. The
        // jump is a change of progress, whose callback settles the content once.
        m_shown = shown;
        m_progress.jumpTo(shown ? 1.0 : 0.0);
        return;
    }
    m_shown = shown;
    if (m_snapshot.isNull() || !m_progress.animating())
        takeSnapshot();
    stowContent();
    // Progress is how present the content is; a reversal carries on from where it is.
    const auto& own = shown ? transition.insertion : transition.removal;
    m_progress.animateTo(shown ? 1.0 : 0.0, own.value_or(fallback));
    if (!m_progress.animating())
        onFrame(); // ended at once (motion switched off): settle the content now
    else
        update();
}

void QuibTransitionLayer::stowContent()
{
    if (!(m_liveInsertion && m_shown)) {
        m_content->hide();
        return;
    }
    // The snapshot draws it while it moves in; the live widgets keep the focus.
    if (!qobject_cast<QGraphicsOpacityEffect*>(m_content->graphicsEffect())) {
        auto* clear = new QGraphicsOpacityEffect(m_content);
        clear->setOpacity(0.0);
        m_content->setGraphicsEffect(clear);
    }
    m_content->show();
}

void QuibTransitionLayer::setShownNow(bool shown)
{
    m_shown = shown;
    m_progress.jumpTo(shown ? 1.0 : 0.0);
    onFrame();
}

void QuibTransitionLayer::onFrame()
{
    if (!m_progress.animating()) {
        m_snapshot = QPixmap();
        m_blurred = QPixmap();
        if (m_liveInsertion && m_content->graphicsEffect())
            m_content->setGraphicsEffect(nullptr);
        m_content->setVisible(m_shown);
        update();
        Q_EMIT transitionFinished(m_shown);
        return;
    }
    update();
}

void QuibTransitionLayer::appearOnFirstShow()
{
    m_appear = true;
    m_shown = false;
    m_progress.jumpTo(0.0);
    m_content->hide();
}

void QuibTransitionLayer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_appear) {
        m_appear = false;
        setShown(true, QuibTransition::appear(LiteGraphics::shared().value()));
    }
}

void QuibTransitionLayer::paintEvent(QPaintEvent*)
{
    if (!m_progress.animating() || m_snapshot.isNull())
        return;
    QPainter p(this);
    currentLift().paint(p, QRectF(rect()), m_snapshot, m_blurred);
}

QuibTransitionLayer* quibAppear(QWidget* content, QWidget* parent)
{
    auto* layer = new QuibTransitionLayer(content, parent);
    layer->appearOnFirstShow();
    return layer;
}
