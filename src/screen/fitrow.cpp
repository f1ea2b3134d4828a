#include "fitrow.h"

#include <QBoxLayout>

#include <algorithm>

FitRow::FitRow(int spacing, QWidget* parent)
    : QWidget(parent), m_box(new QBoxLayout(QBoxLayout::LeftToRight, this)), m_spacing(spacing)
{
    m_box->setContentsMargins(0, 0, 0, 0);
    m_box->setSpacing(spacing);
}

void FitRow::addWidget(QWidget* widget, int stretch)
{
    m_box->addWidget(widget, stretch);
}

bool FitRow::stacked() const
{
    return m_box->direction() == QBoxLayout::TopToBottom;
}

QList<QWidget*> FitRow::shown() const
{
    QList<QWidget*> list;
    for (int i = 0; i < m_box->count(); ++i)
        if (QWidget* w = m_box->itemAt(i)->widget(); w && !w->isHidden())
            list.append(w);
    return list;
}

bool FitRow::fits(int width) const
{
    const QList<QWidget*> list = shown();
    int need = m_spacing * std::max<int>(0, int(list.size()) - 1);
    for (const QWidget* w : list)
        need += w->sizeHint().width();
    return need <= width;
}

QSize FitRow::sizeHint() const
{
    int width = m_spacing * std::max<int>(0, int(shown().size()) - 1);
    int height = 0;
    for (const QWidget* w : shown()) {
        width += w->sizeHint().width();
        height = std::max(height, w->sizeHint().height());
    }
    return {width, height};
}

QSize FitRow::minimumSizeHint() const
{
    int width = 0;
    for (const QWidget* w : shown())
        width = std::max(width, w->minimumSizeHint().width());
    return {width, heightForWidth(width)};
}

int FitRow::heightForWidth(int width) const
{
    if (fits(width))
        return sizeHint().height();
    const QList<QWidget*> list = shown();
    int height = m_spacing * std::max<int>(0, int(list.size()) - 1);
    for (const QWidget* w : list)
        height += w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    return height;
}

void FitRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const auto direction = fits(width()) ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_box->direction() != direction) {
        m_box->setDirection(direction);
        updateGeometry();
    }
}
