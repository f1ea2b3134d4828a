/*
 * Lays its children in one line while their least widths fit, and otherwise stacks them in the
 * order they were added. The size hints and the placing share the same fit test, width split and
 * height measure, so the height promised to the parent layout is the one the placing needs. No
 * QLayout is involved: geometry is worked out anew on adding, on resize and on a layout request.
 * Hidden children take neither room nor spacing.
 */
#include "fitrow.h"

#include <QEvent>
#include <QStyle>

#include <algorithm>

FitRow::FitRow(int spacing, QWidget* parent) : QWidget(parent), m_spacing(spacing)
{
    // Parent layouts ask heightForWidth() only when the policy says so; without the flag a stacked
    // row would get the height of a single line.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FitRow::addWidget(QWidget* widget, int stretch)
{
    addWidget(widget, Cell{stretch});
}

void FitRow::addWidget(QWidget* widget, const Cell& cell)
{
    // Reparenting hides the widget: added to a row already on screen, it takes no room until it is
    // shown.
    widget->setParent(this);
    m_items.append({widget, cell});
    updateGeometry();
    place();
}

int FitRow::Item::preferred() const
{
    return widget->sizeHint().width();
}

int FitRow::Item::least() const
{
    // A negative least means the control may not shrink. Capping at the preferred width keeps the
    // slack from going negative: least 120 with preferred 80 gives 80.
    return cell.least >= 0 ? std::min(cell.least, preferred()) : preferred();
}

QList<FitRow::Item> FitRow::shown() const
{
    QList<Item> list;
    // Tests isHidden(), not isVisible(), so that controls in a row not yet on screen count in its
    // first size hints.
    for (const Item& item : m_items)
        if (item.widget && !item.widget->isHidden())
            list.append(item);
    return list;
}

int FitRow::spacingOf(const QList<Item>& list) const
{
    return m_spacing * std::max<int>(0, int(list.size()) - 1);
}

int FitRow::heightAt(const QWidget* w, int width)
{
    return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
}

bool FitRow::fits(const QList<Item>& list, int inner) const
{
    int need = spacingOf(list);
    for (const Item& item : list)
        need += item.least();
    return need <= inner;
}

// Expects a list that passed fits(): a shortfall is then never more than the slack, and no control
// goes below its least width.
QList<int> FitRow::sideBySideWidths(const QList<Item>& list, int inner) const
{
    QList<int> widths;
    int preferred = spacingOf(list);
    int stretches = 0;
    int slack = 0;
    for (const Item& item : list) {
        widths.append(item.preferred());
        preferred += item.preferred();
        stretches += item.cell.stretch;
        slack += item.preferred() - item.least();
    }
    const int spare = inner - preferred;
    // Shares of a running total, so rounding leaves nothing over at the end.
    int given = 0;
    int used = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const Item& item = list.at(i);
        int change = 0;
        if (spare < 0 && slack > 0) {
            // Too narrow for the preferred widths: what may shrink gives up its share.
            given += item.preferred() - item.least();
            // With preferred 100 and 80, least 50 and 50, spacing 10 and inner 150, spare is -40
            // and slack 80: the first gives up 25, the second 15, and 75 + 10 + 65 fills 150.
            change = spare * given / slack - used;
        } else if (spare >= 0 && stretches > 0 && item.cell.stretch > 0) {
            given += item.cell.stretch;
            // Spare 10 over three stretches of 1 gives 3, 3 and 4.
            change = spare * given / stretches - used;
        } else if (spare >= 0 && stretches == 0 && i == list.size() - 1) {
            // With no stretch anywhere, the last control takes all the spare width.
            change = spare;
        }
        used += change;
        widths[i] += change;
    }
    return widths;
}

// Must measure as place() does, or controls get cut off or leave a gap.
int FitRow::innerHeight(const QList<Item>& list, int inner) const
{
    const auto heightIn = [](const Item& item, int width) {
        // An aligned control is never wider than it prefers, which can change its wrapped height.
        if (item.cell.alignment)
            width = std::min(width, item.preferred());
        return heightAt(item.widget, width);
    };
    if (fits(list, inner)) {
        const QList<int> widths = sideBySideWidths(list, inner);
        int height = 0;
        for (qsizetype i = 0; i < list.size(); ++i)
            height = std::max(height, heightIn(list.at(i), widths.at(i)));
        return height;
    }
    int height = spacingOf(list);
    for (const Item& item : list)
        height += heightIn(item, inner);
    return height;
}

QSize FitRow::sizeHint() const
{
    const QList<Item> list = shown();
    int inner = spacingOf(list);
    for (const Item& item : list)
        inner += item.preferred();
    const QMargins m = contentsMargins();
    return {inner + m.left() + m.right(), innerHeight(list, inner) + m.top() + m.bottom()};
}

// The width is that of the widest single control, so the parent can narrow the row until it
// stacks.
QSize FitRow::minimumSizeHint() const
{
    int inner = 0;
    for (const Item& item : shown())
        inner = std::max(inner, item.widget->minimumSizeHint().width());
    const QMargins m = contentsMargins();
    const int width = inner + m.left() + m.right();
    return {width, heightForWidth(width)};
}

int FitRow::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return innerHeight(shown(), width - m.left() - m.right()) + m.top() + m.bottom();
}

bool FitRow::event(QEvent* event)
{
    // A control's size hint changed or it was shown or hidden.
    if (event->type() == QEvent::LayoutRequest) {
        // The new hints may leave the row's own size as it was, and no resize would follow, so the
        // children are also placed here.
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

void FitRow::put(const Item& item, const QRect& cell)
{
    if (!item.cell.alignment) {
        item.widget->setGeometry(cell);
        return;
    }
    const int width = std::min(cell.width(), item.preferred());
    const QSize size(width, std::min(cell.height(), heightAt(item.widget, width)));
    // alignedRect() swaps left and right in a right-to-left layout.
    item.widget->setGeometry(QStyle::alignedRect(layoutDirection(), item.cell.alignment, size, cell));
}

void FitRow::place()
{
    const QList<Item> list = shown();
    const QRect area = contentsRect();
    m_stacked = !fits(list, area.width());
    if (m_stacked) {
        int y = area.top();
        for (const Item& item : list) {
            const int width = item.cell.alignment ? std::min(area.width(), item.preferred()) : area.width();
            const int h = heightAt(item.widget, width);
            put(item, QRect(area.left(), y, area.width(), h));
            y += h + m_spacing;
        }
        return;
    }
    const QList<int> widths = sideBySideWidths(list, area.width());
    int x = area.left();
    for (qsizetype i = 0; i < list.size(); ++i) {
        put(list.at(i), QRect(x, area.top(), widths.at(i), area.height()));
        x += widths.at(i) + m_spacing;
    }
}
