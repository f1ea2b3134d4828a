/*
 * Drives a block's height, fade and slide from one animated progress value between 0 and 1.
 * setShown() animates or jumps, and both ways end in onFrame(), which places the content, asks the
 * layout for the new height and, once at rest, settles visibility and emits finished().
 */
#include "revealblock.h"

#include "design/motion/litegraphics.h"
#include "design/motion/quibframeclock.h"
#include "platform/desktopprobes.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>

#include <algorithm>
#include <cmath>

RevealBlock::RevealBlock(QWidget* content, bool shown, int gap, QWidget* parent)
    : QWidget(parent), m_content(content), m_progress(shown ? 1.0 : 0.0), m_shown(shown), m_gap(gap)
{
    m_content->setParent(this);
    // Fixed makes the layout keep to the hinted height, which is what carries the motion.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_progress.setCallback([this] { onFrame(); });
    setVisible(shown);
}

int RevealBlock::contentHeight(int width) const
{
    return m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : m_content->sizeHint().height();
}

double RevealBlock::clamped() const
{
    // Keeps a progress outside 0 to 1 from giving a negative height or an invalid opacity.
    return std::clamp(m_progress.value(), 0.0, 1.0);
}

int RevealBlock::heightForWidth(int width) const
{
    // With a gap of 10, content of 90 and progress 0.5, the height is 50.
    return int(std::ceil((m_gap + contentHeight(width)) * clamped()));
}

QSize RevealBlock::sizeHint() const
{
    const QSize content = m_content->sizeHint();
    return {content.width(), heightForWidth(width() > 0 ? width() : content.width())};
}

QSize RevealBlock::minimumSizeHint() const
{
    return {m_content->minimumSizeHint().width(), 0};
}

void RevealBlock::setShown(bool shown, const QuibTiming& timing)
{
    // A call during motion passes even for the same target, so new timing takes effect.
    if (shown == m_shown && !m_progress.animating())
        return;
    m_shown = shown;
    m_slides = !LiteGraphics::shared().value();
    // Must precede the isVisible() check below, or a hidden block would always jump open.
    if (shown)
        show();
    if (DesktopProbes::shared().reduceMotion() || !isVisible() || QuibFrameClock::shared().instant()) {
        jump();
        return;
    }
    m_progress.animateTo(shown ? 1.0 : 0.0, timing);
    onFrame();
}

void RevealBlock::setShownNow(bool shown)
{
    m_shown = shown;
    jump();
}

void RevealBlock::jump()
{
    const double end = m_shown ? 1.0 : 0.0;
    // A jump reports only a change; settle the block either way, once.
    const bool unchanged = !m_progress.animating() && m_progress.value() == end;
    m_progress.jumpTo(end);
    if (unchanged)
        onFrame();
}

void RevealBlock::onFrame()
{
    const bool moving = m_progress.animating();
    if (moving) {
        if (!m_fade) {
            // Only while it moves: at rest the content draws straight to the window.
            m_fade = new QGraphicsOpacityEffect(m_content);
            m_content->setGraphicsEffect(m_fade);
        }
        m_fade->setOpacity(clamped());
    } else if (m_fade) {
        m_content->setGraphicsEffect(nullptr); // deletes the effect
        m_fade = nullptr;
    }
    place();
    updateGeometry();
    if (!moving) {
        // Hiding waits for rest, so a closing block stays visible while it shrinks.
        setVisible(m_shown);
        Q_EMIT finished(m_shown);
    }
}

void RevealBlock::place()
{
    const int full = contentHeight(width());
    // At progress 0.5 with content 90 high, the slide is -45; a gap of 10 puts the top at -35.
    const int slide = m_slides ? int(std::lround(-(1.0 - clamped()) * full)) : 0;
    m_content->setGeometry(0, m_gap + slide, width(), full);
}

void RevealBlock::resizeEvent(QResizeEvent*)
{
    place();
}

bool RevealBlock::event(QEvent* event)
{
    // The content's hints changed (a row came or went): ask the column for the new height.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}
