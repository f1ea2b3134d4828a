#include "scrollpage.h"

#include <algorithm>

#include <QEvent>
#include <QLayout>
#include <QScrollArea>

namespace {
// A scroll area without a frame draws nothing of its own, yet each of its paint events
// walks the style to draw that nothing. Those events stop here.
class NoFramePaint final : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        const auto* frame = qobject_cast<const QFrame*>(watched);
        return frame && frame->frameShape() == QFrame::NoFrame;
    }
};
} // namespace

namespace {
// The part of `rect` from its top that a box not growing vertically needs.
QRect topPart(const QBoxLayout& box, const QRect& rect)
{
    int height = rect.height();
    if (!(box.expandingDirections() & Qt::Vertical))
        height = std::min(height, box.hasHeightForWidth() ? box.heightForWidth(rect.width())
                                                          : box.sizeHint().height());
    return QRect(rect.topLeft(), QSize(rect.width(), height));
}
} // namespace

void TopColumn::setGeometry(const QRect& rect)
{
    QVBoxLayout::setGeometry(topPart(*this, rect));
}

void TopRow::setGeometry(const QRect& rect)
{
    QHBoxLayout::setGeometry(topPart(*this, rect));
}

ScrollPage::ScrollPage(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StaticContents);
}

QSize ScrollPage::minimumSizeHint() const
{
    const QSize hint = QWidget::minimumSizeHint();
    if (layout() && layout()->hasHeightForWidth())
        return {hint.width(), 0};
    return hint;
}

QScrollArea* screenScroll(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->installEventFilter(new NoFramePaint(scroll));
    return scroll;
}
