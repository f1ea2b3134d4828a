#include "homeslot.h"

#include "design/motion/quibcover.h"
#include "design/motion/quibtransitionlayer.h"

#include <QEvent>

#include <cmath>

HomeSlot::HomeSlot(QWidget* content, bool shown, QWidget* parent)
    : HomeSlot(std::function<QWidget*()>([content] { return content; }), shown, parent)
{
    ensureLayer();
}

HomeSlot::HomeSlot(std::function<QWidget*()> build, bool shown, QWidget* parent)
    : QWidget(parent), m_build(std::move(build)), m_room(shown ? 1.0 : 0.0), m_shown(shown)
{
    if (shown)
        ensureLayer();
    setVisible(shown);
    // Not a fixed height: a column caps a fixed block at its size hint, measured at the
    // content's preferred width, which is lower than a card whose buttons stack needs.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_room.setCallback([this] {
        updateGeometry();
        settleIfDone();
    });
}

void HomeSlot::ensureLayer()
{
    if (m_layer)
        return;
    m_layer = new QuibTransitionLayer(m_build(), this);
    m_build = nullptr;
    // Made while the slot is hidden (as it is until it comes in): it shows with the slot.
    m_layer->setShownNow(m_shown);
    connect(m_layer, &QuibTransitionLayer::transitionFinished, this, [this] { settleIfDone(); });
}

QWidget* HomeSlot::content() const
{
    return m_layer ? m_layer->content() : nullptr;
}

QuibLift HomeSlot::lift() const
{
    return m_layer ? m_layer->currentLift() : QuibLift::identity();
}

void HomeSlot::setGaps(int above, int below)
{
    m_above = above;
    m_below = below;
    updateGeometry();
    place();
}

int HomeSlot::contentHeight(int width) const
{
    if (!m_layer)
        return 0;
    return m_layer->hasHeightForWidth() ? m_layer->heightForWidth(width) : m_layer->sizeHint().height();
}

int HomeSlot::heightForWidth(int width) const
{
    // Out, it takes no room: its content is not measured (nor its fonts loaded) for that.
    if (m_room.value() == 0.0)
        return 0;
    return int(std::lround(m_room.value() * (m_above + contentHeight(width) + m_below)));
}

QSize HomeSlot::sizeHint() const
{
    if (!m_layer)
        return {0, 0};
    const QSize content = m_layer->sizeHint();
    return {content.width(), heightForWidth(content.width())};
}

QSize HomeSlot::minimumSizeHint() const
{
    return {m_layer ? m_layer->minimumSizeHint().width() : 0, 0};
}

void HomeSlot::setShown(bool shown, const QuibTransition& transition, const QuibTiming& fallback)
{
    if (shown == m_shown)
        return;
    if (!shown && !isVisible()) {
        setShownNow(false); // nothing on screen to animate
        return;
    }
    if (QuibCover::covered(this)) {
        setShownNow(shown); // nobody sees the room change
        return;
    }
    if (shown)
        ensureLayer();
    m_shown = shown;
    if (shown) {
        show();
        place();
    }
    m_layer->setShown(shown, transition, fallback);
    m_room.animateTo(shown ? 1.0 : 0.0, fallback);
    updateGeometry();
    settleIfDone();
}

void HomeSlot::setShownNow(bool shown)
{
    if (shown == m_shown && !m_room.animating() && !(m_layer && m_layer->animating()))
        return;
    if (shown)
        ensureLayer();
    m_shown = shown;
    if (m_layer)
        m_layer->setShownNow(shown);
    m_room.jumpTo(shown ? 1.0 : 0.0);
    setVisible(shown);
    if (shown)
        place();
    updateGeometry();
}

void HomeSlot::settleIfDone()
{
    if (!m_shown && isVisible() && !m_room.animating() && !(m_layer && m_layer->animating()))
        hide();
}

void HomeSlot::place()
{
    // Out of the column nothing of it shows: it is placed as it comes in.
    if (isHidden() || !m_layer)
        return;
    // The content keeps its full height while the room opens or closes; the slot clips it.
    m_layer->setGeometry(0, m_above, width(), contentHeight(width()));
}

void HomeSlot::resizeEvent(QResizeEvent*)
{
    place();
}

bool HomeSlot::event(QEvent* event)
{
    // The content's hints changed (a new text): so did ours.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}
