#include "swapfade.h"

#include <QPaintEvent>
#include <QPainter>

SwapFade::SwapFade(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Both pictures are opaque: nothing under the cover is repainted for it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
    m_fade.setCallback([this] {
        update();
        // At rest on the new look the cover goes; held on the old one it stays.
        if (!m_fade.animating() && m_fade.target() >= 1.0 && holding())
            stop();
    });
}

QPixmap SwapFade::take() const
{
    // Taken from the window, so the backdrop under translucent cards is in the picture.
    QWidget* top = window();
    return top->grab(QRect(parentWidget()->mapTo(top, pos()), size()));
}

void SwapFade::hold(const QRect& area)
{
    stop();
    if (area.isEmpty())
        return;
    setGeometry(area);
    m_from = take();
    m_fade.jumpTo(0.0);
    raise();
    show();
}

void SwapFade::play(const QuibTiming& timing)
{
    if (!holding())
        return;
    // The cover itself is not part of the new look.
    hide();
    m_to = take();
    show();
    m_fade.animateTo(1.0, timing);
    if (!m_fade.animating())
        stop();
}

void SwapFade::stop()
{
    m_from = m_to = QPixmap();
    m_fade.jumpTo(1.0);
    hide();
}

void SwapFade::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setClipRegion(event->region());
    if (!m_to.isNull())
        p.drawPixmap(0, 0, m_to);
    p.setOpacity(1.0 - progress());
    p.drawPixmap(0, 0, m_from);
}
