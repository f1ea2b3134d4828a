#include "fitrow.h"

#include <QEvent>

#include <algorithm>

FitRow::FitRow(int spacing, QWidget* parent) : QWidget(parent), m_spacing(spacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FitRow::addWidget(QWidget* widget, int stretch)
{
    widget->setParent(this);
    m_items.append({widget, stretch});
    updateGeometry();
    place();
}

QList<FitRow::Item> FitRow::shown() const
{
    QList<Item> list;
    for (const Item& item : m_items)
        if (item.widget && !item.widget->isHidden())
            list.append(item);
    return list;
}

int FitRow::heightAt(const QWidget* w, int width)
{
    return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
}

bool FitRow::fits(int width) const
{
    return sizeHint().width() <= width;
}

QSize FitRow::sizeHint() const
{
    const QList<Item> list = shown();
    int width = m_spacing * std::max<int>(0, int(list.size()) - 1);
    int height = 0;
    for (const Item& item : list) {
        width += item.widget->sizeHint().width();
        height = std::max(height, item.widget->sizeHint().height());
    }
    return {width, height};
}

QSize FitRow::minimumSizeHint() const
{
    int width = 0;
    for (const Item& item : shown())
        width = std::max(width, item.widget->minimumSizeHint().width());
    return {width, heightForWidth(width)};
}

int FitRow::heightForWidth(int width) const
{
    if (fits(width))
        return sizeHint().height();
    const QList<Item> list = shown();
    int height = m_spacing * std::max<int>(0, int(list.size()) - 1);
    for (const Item& item : list)
        height += heightAt(item.widget, width);
    return height;
}

bool FitRow::event(QEvent* event)
{
    // A control's size hint changed or it was shown or hidden.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

void FitRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void FitRow::place()
{
    const QList<Item> list = shown();
    m_stacked = !fits(width());
    if (m_stacked) {
        int y = 0;
        for (const Item& item : list) {
            const int h = heightAt(item.widget, width());
            item.widget->setGeometry(0, y, width(), h);
            y += h + m_spacing;
        }
        return;
    }
    int stretches = 0;
    for (const Item& item : list)
        stretches += item.stretch;
    const int spare = width() - sizeHint().width();
    int x = 0;
    int given = 0;
    int used = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const Item& item = list.at(i);
        int extra = 0;
        if (stretches > 0 && item.stretch > 0) {
            given += item.stretch;
            // Shares of the running total, so rounding leaves nothing over at the end.
            extra = spare * given / stretches - used;
        } else if (stretches == 0 && i == list.size() - 1) {
            extra = spare;
        }
        used += extra;
        const int w = item.widget->sizeHint().width() + extra;
        item.widget->setGeometry(x, 0, w, height());
        x += w + m_spacing;
    }
}
