#include "scrollpage.h"

#include <QLayout>
#include <QScrollArea>

ScrollPage::ScrollPage(QWidget* parent)
    : QWidget(parent)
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
    return scroll;
}
