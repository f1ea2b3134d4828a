/*
 * Moves between pages with still pictures instead of live widgets. showPage() grabs both pages and
 * starts m_progress, paintEvent() draws the pictures while it runs, and onFrame() drops them and
 * shows the real page once it stops.
 */
#include "slidestage.h"

#include <QLayout>
#include <QPainter>

SlideStage::SlideStage(QWidget* parent) : QWidget(parent)
{
    m_progress.setCallback([this] { onFrame(); });
}

void SlideStage::addPage(QWidget* page)
{
    page->setParent(this);
    page->setGeometry(rect());
    if (!m_current) {
        m_current = page;
        page->show();
    } else {
        page->hide();
    }
}

void SlideStage::showPage(QWidget* to, bool forward, bool reduceMotion)
{
    if (to == m_current)
        return;
    QWidget* from = m_current;
    to->setGeometry(rect());
    // A hidden page may not have laid out its children for the new size yet; the grab below needs
    // them in place.
    if (QLayout* l = to->layout())
        l->activate();
    m_from = from ? from->grab() : QPixmap();
    m_to = to->grab();
    m_forward = forward;
    m_reduce = reduceMotion;
    if (from)
        from->hide();
    m_current = to;
    m_progress.jumpTo(0.0);
    m_progress.animateTo(1.0, QuibTiming::spring(0.35, 1.0));
    // If no animation started, the page is put on show from here.
    if (!m_progress.animating())
        onFrame();
    else
        update();
}

void SlideStage::onFrame()
{
    if (!m_progress.animating()) {
        m_from = QPixmap();
        m_to = QPixmap();
        if (m_current) {
            m_current->show();
            m_current->raise();
        }
    }
    update();
}

void SlideStage::resizeEvent(QResizeEvent*)
{
    for (QWidget* page : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        page->setGeometry(rect());
}

void SlideStage::paintEvent(QPaintEvent*)
{
    if (!m_progress.animating())
        return;
    const double p = std::clamp(m_progress.value(), 0.0, 1.0);
    const double w = width();
    // Forward: out to the left, in from the right.
    const double outX = m_reduce ? 0.0 : (m_forward ? -p * w : p * w);
    // At width 400 and p = 0.25, going forward, the leaving page is at -100 and the arriving one
    // at 300, so their edges meet.
    const double inX = m_reduce ? 0.0 : (m_forward ? (1.0 - p) * w : -(1.0 - p) * w);
    QPainter painter(this);
    if (!m_from.isNull()) {
        painter.setOpacity(1.0 - p);
        painter.drawPixmap(QPointF(outX, 0), m_from);
    }
    painter.setOpacity(p);
    painter.drawPixmap(QPointF(inX, 0), m_to);
}
