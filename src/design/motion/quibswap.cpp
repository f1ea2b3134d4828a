/*
 * Keeps one current layer and at most one leaving layer, both filling the widget. A new value
 * turns the current layer into the leaving one and builds a fresh layer for the new content, and
 * both then move at the same time.
 */
#include "quibswap.h"

#include "design/motion/litegraphics.h"
#include "design/motion/quibtransitionlayer.h"

namespace {
// With reduced graphics the swap fades along this.
constexpr double liteSeconds = 0.15;
} // namespace

QuibSwap::QuibSwap(Content content, const QVariant& value, QWidget* parent)
    : HintForwarder(parent), m_build(std::move(content)), m_value(value)
{
    m_current = makeLayer(value);
    m_current->setShownNow(true);
}

QuibTransitionLayer* QuibSwap::makeLayer(const QVariant& value)
{
    auto* layer = new QuibTransitionLayer(m_build(value), this);
    layer->setGeometry(rect());
    layer->show();
    return layer;
}

QWidget* QuibSwap::currentContent() const
{
    return m_current->content();
}

bool QuibSwap::animating() const
{
    return m_current->animating() || m_leaving;
}

void QuibSwap::setValue(const QVariant& value)
{
    if (value == m_value)
        return;
    m_value = value;
    const bool lite = LiteGraphics::shared().value();
    const QuibTransition t = QuibTransition::swap(lite);
    const QuibTiming fallback = QuibTiming::easeOut(liteSeconds);

    if (m_leaving)
        delete m_leaving.data(); // a third value during a swap: the oldest goes at once
    m_leaving = m_current;
    // Connected before setShown(), which can finish at once under a cover and would then emit the
    // signal with nobody listening.
    connect(m_leaving.data(), &QuibTransitionLayer::transitionFinished, m_leaving.data(),
            &QObject::deleteLater);
    m_leaving->setShown(false, t, fallback);

    m_current = makeLayer(value);
    // A new layer starts out shown, and setShown(true) returns early on a layer already shown and
    // at rest; hiding it first lets the insertion run.
    m_current->setShownNow(false);
    m_current->setShown(true, t, fallback);
    updateGeometry();
}

QWidget* QuibSwap::hinted() const
{
    return m_current;
}

void QuibSwap::resizeEvent(QResizeEvent*)
{
    m_current->setGeometry(rect());
    if (m_leaving)
        m_leaving->setGeometry(rect());
}
