#include "homeslot.h"

#include "design/motion/quibtransitionlayer.h"

#include <QVBoxLayout>

HomeSlot::HomeSlot(QWidget* content, bool shown, QWidget* parent)
    : QWidget(parent), m_layer(new QuibTransitionLayer(content, this)), m_shown(shown)
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_layer);
    m_layer->setShownNow(shown);
    setVisible(shown);
    connect(m_layer, &QuibTransitionLayer::transitionFinished, this, [this](bool in) {
        if (!in && !m_shown)
            hide();
    });
}

QWidget* HomeSlot::content() const
{
    return m_layer->content();
}

void HomeSlot::setShown(bool shown, const QuibTransition& transition, const QuibTiming& fallback)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (shown)
        show();
    if (!isVisible() && !shown) {
        m_layer->setShownNow(false);
        hide();
        return;
    }
    m_layer->setShown(shown, transition, fallback);
}
