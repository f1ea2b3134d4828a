#include "revealslot.h"

#include "design/motion/litegraphics.h"
#include "design/motion/quibcover.h"
#include "design/motion/quibtransitionlayer.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLayout>

#include <algorithm>
#include <cmath>

RevealSlot::RevealSlot(QWidget* content, bool shown, QWidget* parent)
    : RevealSlot(Entrance::Transition, content, shown, parent)
{
}

RevealSlot::RevealSlot(std::function<QWidget*()> build, bool shown, QWidget* parent)
    : RevealSlot(Entrance::Transition, std::move(build), shown, parent)
{
}

RevealSlot::RevealSlot(Entrance entrance, QWidget* content, bool shown, QWidget* parent)
    : RevealSlot(entrance, std::function<QWidget*()>([content] { return content; }), shown, parent)
{
    ensureContent();
}

RevealSlot::RevealSlot(Entrance entrance, std::function<QWidget*()> build, bool shown, QWidget* parent)
    : QWidget(parent), m_entrance(entrance), m_build(std::move(build)), m_room(shown ? 1.0 : 0.0),
      m_shown(shown)
{
    if (shown)
        ensureContent();
    setVisible(shown);
    // Not a fixed height: a column caps a fixed block at its size hint, measured at the
    // content's preferred width, which is lower than a card whose buttons stack needs.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_room.setCallback([this] { onRoom(); });
}

void RevealSlot::ensureContent()
{
    if (m_content)
        return;
    m_content = m_build();
    m_build = nullptr;
    if (m_entrance == Entrance::Reveal) {
        m_content->setParent(this);
        m_content->setVisible(true);
        return;
    }
    m_layer = new QuibTransitionLayer(m_content, this);
    // Made while the slot is hidden, it shows with the slot; made as the slot has just
    // been shown, it shows now.
    if (!isHidden())
        m_layer->show();
    m_layer->setShownNow(m_shown);
    connect(m_layer, &QuibTransitionLayer::transitionFinished, this, [this] { settleIfDone(); });
}

QWidget* RevealSlot::placed() const
{
    if (m_layer)
        return m_layer;
    return m_content;
}

bool RevealSlot::animating() const
{
    return m_room.animating() || (m_layer && m_layer->animating());
}

QuibLift RevealSlot::lift() const
{
    return m_layer ? m_layer->currentLift() : QuibLift::identity();
}

void RevealSlot::setGaps(int above, int below)
{
    m_above = above;
    m_below = below;
    updateGeometry();
    place();
}

int RevealSlot::contentHeight(int width) const
{
    const QWidget* w = placed();
    if (!w)
        return 0;
    return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
}

int RevealSlot::heightForWidth(int width) const
{
    // Out, it takes no room: its content is not measured (nor its fonts loaded) for that.
    const double room = std::max(0.0, m_room.value());
    if (room == 0.0)
        return 0;
    return int(std::lround(room * (m_above + contentHeight(width) + m_below)));
}

QSize RevealSlot::sizeHint() const
{
    const QWidget* w = placed();
    if (!w)
        return {0, 0};
    const int width = w->sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize RevealSlot::minimumSizeHint() const
{
    const QWidget* w = placed();
    return {w ? w->minimumSizeHint().width() : 0, 0};
}

void RevealSlot::setShown(bool shown, const QuibTransition& transition, const QuibTiming& timing)
{
    if (shown == m_shown)
        return;
    if (shown)
        show();
    // Nobody sees the room change: out of sight, or under a cover (the launch splash).
    if (!isVisible() || QuibCover::covered(this)) {
        setShownNow(shown);
        return;
    }
    ensureContent();
    m_shown = shown;
    m_resting = false;
    m_drops = !LiteGraphics::shared().value();
    place();
    if (m_layer)
        m_layer->setShown(shown, transition, timing);
    m_room.animateTo(shown ? 1.0 : 0.0, timing);
    onRoom();
}

void RevealSlot::setShownNow(bool shown)
{
    const double end = shown ? 1.0 : 0.0;
    if (shown == m_shown && !animating() && m_room.value() == end && isHidden() == !shown && m_resting)
        return;
    if (shown)
        ensureContent();
    m_shown = shown;
    m_resting = false;
    if (m_layer)
        m_layer->setShownNow(shown);
    // Shown before its room jumps: showing lays the box around it out at once, in the size
    // the box has now, and a block that came with its whole room squeezed the others.
    if (shown)
        show();
    // A jump reports only a change; the block settles either way, once.
    const bool unchanged = !m_room.animating() && m_room.value() == end;
    m_room.jumpTo(end);
    if (unchanged)
        onRoom();
}

void RevealSlot::onRoom()
{
    if (isHidden() && m_shown)
        show();
    fade();
    place();
    updateGeometry();
    settleColumns();
    settleIfDone();
}

void RevealSlot::fade()
{
    if (m_entrance != Entrance::Reveal || !m_content)
        return;
    if (m_room.animating()) {
        if (!m_fade) {
            // Only while it moves: at rest the content draws straight to the window.
            m_fade = new QGraphicsOpacityEffect(m_content);
            m_content->setGraphicsEffect(m_fade);
        }
        m_fade->setOpacity(std::clamp(m_room.value(), 0.0, 1.0));
    } else if (m_fade) {
        m_content->setGraphicsEffect(nullptr); // deletes the effect
        m_fade = nullptr;
    }
}

void RevealSlot::settleIfDone()
{
    if (animating())
        return;
    if (!m_shown && !isHidden())
        hide();
    if (m_resting)
        return;
    m_resting = true;
    Q_EMIT finished(m_shown);
}

void RevealSlot::place()
{
    QWidget* w = placed();
    // Out of the column nothing of it shows: it is placed as it comes in.
    if (isHidden() || !w)
        return;
    // The content keeps its full height while the room opens or closes; the slot clips it.
    const int full = contentHeight(width());
    int drop = 0;
    if (m_entrance == Entrance::Reveal && m_drops) {
        const double missing = 1.0 - std::clamp(m_room.value(), 0.0, 1.0);
        drop = int(std::lround(missing * std::min(full, revealDrop)));
    }
    w->setGeometry(0, m_above - drop, width(), full);
}

void RevealSlot::settleColumns()
{
    settleColumnsAround(this);
}

void settleColumnsAround(QWidget* block)
{
    // The boxes around the block, from the block's up to the outermost one whose size its
    // own layout sets; each one's measure is stale now.
    if (!block->isVisible())
        return;
    QList<QWidget*> boxes;
    QWidget* outer = nullptr;
    for (QWidget* box = block->parentWidget(); box && box->layout(); box = box->parentWidget()) {
        boxes.prepend(box);
        outer = box;
        if (box->isWindow())
            break;
        box->updateGeometry();
    }
    if (!outer)
        return;
    // A scroll area sizes its page from the page's measure: it does so now, not later.
    if (QWidget* viewport = outer->parentWidget()) {
        if (auto* scroll = qobject_cast<QAbstractScrollArea*>(viewport->parentWidget());
            scroll && scroll->viewport() == viewport) {
            QEvent request(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(scroll, &request);
        }
    }
    // Then each box lays its blocks out in the size its own box has just given it.
    for (QWidget* box : boxes)
        box->layout()->activate();
}

void RevealSlot::resizeEvent(QResizeEvent*)
{
    place();
}

bool RevealSlot::event(QEvent* event)
{
    // The content's hints changed (a new text, a row came or went): so did ours.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}
