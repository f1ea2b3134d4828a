/*
 * Keeps a sparse, sorted set of row widgets (m_built) in step with a list that may be far longer.
 * Scrolling, resizing and setArea() lead to place(), which finds the band of rows wanted, builds
 * the missing ones, positions them and links them for Tab. setRows() goes through rebuild(), which
 * first carries old widgets over by key. m_busy marks a pass in progress and m_again a place()
 * asked for during it, so passes do not nest. The accessibility classes at the top find their
 * ControlRows through a registry keyed by room.
 */
#include "controlrows.h"

#include "design/kit/focusscope.h"
#include "design/kit/inputmodality.h"
#include "design/kit/nearband.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace {
bool holds(const QWidget* widget, const QWidget* focus)
{
    return focus && (widget == focus || widget->isAncestorOf(focus));
}

// The rooms that read as lists, and their rows.
QHash<const QObject*, ControlRows*>& readLists()
{
    static QHash<const QObject*, ControlRows*> lists;
    return lists;
}

// The interfaces below look the list up anew on each call, since Qt may keep one for the room
// after its ControlRows is gone. The destructor takes the entry out, and from then on this gives
// null.
ControlRows* listOf(const QObject* room)
{
    return room ? readLists().value(room) : nullptr;
}

// A row of a list read as one that has no widget now: what the screen says of it, where
// it would be. Never showing (a built row is its widget).
class RowItem final : public Accessibility::LeafItem
{
public:
    RowItem(QWidget* room, qsizetype index) : LeafItem(room), m_index(index) {}

    bool isValid() const override
    {
        const ControlRows* rows = listOf(owner());
        return rows && m_index < rows->count();
    }
    const QWidget* room() const { return owner(); }
    qsizetype index() const { return m_index; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = true;
        s.offscreen = true;
        const Accessibility::Item it = item();
        s.selectable = it.selected;
        s.selected = it.selected;
        return withChecked(s, it);
    }
    QRect rect() const override
    {
        const ControlRows* rows = listOf(owner());
        if (!rows || !isValid())
            return {};
        // rowRect() is in the room's coordinates and a reader expects the screen's, so the corner
        // is mapped; the size is the same in both.
        const QRect r = rows->rowRect(m_index);
        return QRect(owner()->mapToGlobal(r.topLeft()), r.size());
    }

private:
    Accessibility::Item item() const override
    {
        const ControlRows* rows = listOf(owner());
        return rows && m_index < rows->count() ? rows->itemOf(m_index) : Accessibility::Item{};
    }

    qsizetype m_index;
};

// The room as a reader meets it: a list of the head's widgets, then one item per row.
// Each answer costs the rows built, never the whole list.
class RowsList final : public QAccessibleWidget
{
public:
    explicit RowsList(QWidget* room) : QAccessibleWidget(room, QAccessible::List) {}

    QString text(QAccessible::Text t) const override
    {
        const ControlRows* rows = listOf(widget());
        if (t == QAccessible::Name && rows)
            return rows->listName();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override
    {
        const ControlRows* rows = listOf(widget());
        // The accessibility interface counts in int, so a longer list is cut at INT_MAX instead of
        // wrapping to a negative count.
        return rows ? int(std::min<qsizetype>(rows->listHead().size() + rows->count(), INT_MAX)) : 0;
    }
    QAccessibleInterface* child(int index) const override
    {
        const ControlRows* rows = listOf(widget());
        if (!rows || index < 0)
            return nullptr;
        const QList<QWidget*>& head = rows->listHead();
        if (index < head.size())
            return QAccessible::queryAccessibleInterface(head[index]);
        // Head widgets come first: with 2 of them, child 5 is row 3.
        const qsizetype row = index - head.size();
        if (row >= rows->count())
            return nullptr;
        if (QWidget* built = rows->builtWidget(row))
            return QAccessible::queryAccessibleInterface(built);
        return rows->rowItem(row);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const ControlRows* rows = listOf(widget());
        if (!rows || !child)
            return -1;
        const QList<QWidget*>& head = rows->listHead();
        // A row item carries its own index, so no search is needed. One from another room, or past
        // the end of the present list, is no child here.
        if (auto* item = dynamic_cast<const RowItem*>(child))
            return item->room() == widget() && item->index() < rows->count()
                       ? int(head.size() + item->index())
                       : -1;
        auto* w = qobject_cast<QWidget*>(child->object());
        if (!w)
            return -1;
        if (const qsizetype at = head.indexOf(w); at >= 0)
            return int(at);
        const qsizetype row = rows->indexOfBuilt(w);
        return row < 0 ? -1 : int(head.size() + row);
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const ControlRows* rows = listOf(widget());
        if (!rows)
            return nullptr;
        // Rows without widgets are not on screen, so a hit can only be a head widget or a built
        // row.
        QList<QWidget*> shown = rows->listHead();
        for (const ControlRows::Built& row : rows->built())
            shown.append(row.widget);
        for (QWidget* w : std::as_const(shown)) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
            if (iface && w->isVisible() && iface->rect().contains(x, y))
                return iface;
        }
        return nullptr;
    }
};

QAccessibleInterface* rowsListFactory(const QString&, QObject* object)
{
    // Null passes the object on to the next factory, so widgets that are not registered rooms keep
    // their usual interface.
    if (object && object->isWidgetType() && listOf(object))
        return new RowsList(static_cast<QWidget*>(object));
    return nullptr;
}
} // namespace

ControlRows::ControlRows(QWidget* screen, QScrollArea* scroll, QWidget* room, Source source, Look look,
                         QObject* parent)
    : QObject(parent), m_screen(screen), m_scroll(scroll), m_viewport(scroll->viewport()), m_room(room),
      m_source(std::move(source)), m_look(look)
{
    m_viewport->installEventFilter(this);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &ControlRows::place);
}

ControlRows::~ControlRows()
{
    // Only the reader's elements are deleted here. The row widgets are children of the room and go
    // with it.
    dropItems();
    readLists().remove(m_room);
}

void ControlRows::readAsList(std::function<QString()> name, QList<QWidget*> head)
{
    m_listName = std::move(name);
    m_head = std::move(head);
    // Factories are global to the process, so the first list installs this one and later lists
    // only register their room.
    static bool installed = false;
    if (!installed) {
        installed = true;
        // Asked before the layer's own factory, which answers for every plain widget.
        Accessibility::install();
        QAccessible::installFactory(rowsListFactory);
    }
    // This must come before the queries below: the factory answers only for rooms it finds in the
    // registry.
    readLists().insert(m_room, this);
    // An element Qt made for the room before gives way to the list.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(m_room);
    if (iface && !dynamic_cast<RowsList*>(iface)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
        QAccessible::queryAccessibleInterface(m_room);
    }
}

void ControlRows::dropItems()
{
    for (const QAccessible::Id id : std::as_const(m_items))
        QAccessible::deleteAccessibleInterface(id);
    m_items.clear();
}

QWidget* ControlRows::builtWidget(qsizetype index) const
{
    // m_built is sorted by index, which this search relies on. The test after it tells a hit from
    // the next built row further down.
    const auto it = std::lower_bound(m_built.cbegin(), m_built.cend(), index,
                                     [](const Built& row, qsizetype i) { return row.index < i; });
    return it != m_built.cend() && it->index == index ? it->widget : nullptr;
}

qsizetype ControlRows::indexOfBuilt(const QWidget* widget) const
{
    for (const Built& row : m_built)
        if (row.widget == widget)
            return row.index;
    return -1;
}

QRect ControlRows::rowRect(qsizetype index) const
{
    // Offsets are summed in 64 bits because a long list can pass what a widget can be placed at.
    // With origin 0, row 500000 at a step of 48 would start at 24000000 and is held at
    // QWIDGETSIZE_MAX (16777215).
    const qint64 y = std::min<qint64>(m_origin.y() + top(index), QWIDGETSIZE_MAX);
    return QRect(m_origin.x(), int(y), m_width, rowHeight(index));
}

Accessibility::Item ControlRows::itemOf(qsizetype index) const
{
    return m_source.item ? m_source.item(index) : Accessibility::Item{};
}

QAccessibleInterface* ControlRows::rowItem(qsizetype index) const
{
    // One element is kept per row until the list changes, so a reader asking again gets the same
    // one. Qt owns it once registered; only its id is stored here.
    if (const auto found = m_items.constFind(index); found != m_items.cend())
        return QAccessible::accessibleInterface(*found);
    auto* item = new RowItem(m_room, index);
    m_items.insert(index, QAccessible::registerAccessibleInterface(item));
    return item;
}

void ControlRows::setRows(qsizetype count, int height)
{
    m_count = std::max<qsizetype>(0, count);
    m_height = height;
    // Empty m_heights and m_tops mark a list of rows alike: top(), rowHeight() and band() choose
    // their arithmetic by that.
    m_heights.clear();
    m_tops.clear();
    rebuild();
}

void ControlRows::setRows(QList<int> heights)
{
    m_count = heights.size();
    m_height = 0;
    m_heights = std::move(heights);
    // Heights 40, 60 and 30 with a gap of 8 give tops 0, 48 and 116. These sums let band() search
    // instead of walking the list.
    m_tops.resize(m_count);
    qint64 top = 0;
    for (qsizetype i = 0; i < m_count; ++i) {
        m_tops[i] = top;
        top += m_heights.at(i) + m_look.gap;
    }
    rebuild();
}

void ControlRows::setArea(QPoint origin, int width)
{
    m_origin = origin;
    m_width = width;
    place();
}

void ControlRows::setChainAfter(QWidget* before)
{
    m_chainAfter = before;
    // Forgetting the last order makes chain() link the rows again even though the same ones are
    // built.
    m_chained.clear();
    chain();
}

qint64 ControlRows::height() const
{
    if (m_count == 0)
        return 0;
    // No gap follows the last row: three rows of 40 with a gap of 8 make 2 * 48 + 40 = 136.
    return top(m_count - 1) + rowHeight(m_count - 1);
}

qint64 ControlRows::top(qsizetype index) const
{
    return m_tops.isEmpty() ? qint64(index) * (m_height + m_look.gap) : m_tops.at(index);
}

int ControlRows::rowHeight(qsizetype index) const
{
    return m_heights.isEmpty() ? m_height : m_heights.at(index);
}

std::pair<qsizetype, qsizetype> ControlRows::band() const
{
    // Both ends of the band are included, so {0, -1} means no rows; ensure() skips it because
    // first > last.
    if (m_count == 0)
        return {0, -1};
    if (m_count <= m_look.whole)
        return {0, m_count - 1};
    const NearBand near = NearBand::of(m_scroll->viewport(), m_room, m_origin, m_look.near);
    qint64 first = 0, last = 0;
    if (m_tops.isEmpty()) {
        // With a step of 48, a band from 1000 to 2600 gives rows 20 to 54. A step of zero would
        // divide by zero, hence the test.
        const qint64 step = m_height + m_look.gap;
        if (step <= 0)
            return {0, -1};
        first = near.from / step;
        last = near.to / step;
    } else {
        // The first row that ends in the band, and the last that starts in it.
        qsizetype lo = 0, hi = m_count;
        // With tops 0, 48, 116 and heights 40, 60, 30, a band from 50 to 100 skips row 0, which
        // ends at 40, and stops at row 1, which ends at 108. The search below finds row 2 as the
        // first to start past 100, so last is also 1.
        while (lo < hi) {
            const qsizetype mid = (lo + hi) / 2;
            if (m_tops.at(mid) + m_heights.at(mid) < near.from)
                lo = mid + 1;
            else
                hi = mid;
        }
        first = lo;
        last = std::upper_bound(m_tops.cbegin(), m_tops.cend(), near.to) - m_tops.cbegin() - 1;
    }
    // A band wholly above or below the list comes down to its first or last row, so one row is
    // still built.
    first = std::clamp<qint64>(first, 0, m_count - 1);
    last = std::clamp<qint64>(last, 0, m_count - 1);
    return {first, std::max(first, last)};
}

void ControlRows::rebuild()
{
    // A reader's elements for rows without widgets were for the list that went.
    dropItems();
    // update() below runs the screen's code, which may lead to place(). While m_built is half
    // filled that is only noted, and the placeNow() further down does the placing.
    m_busy = true;
    QList<Built> old = std::exchange(m_built, {});
    const QWidget* focus = QApplication::focusWidget();
    qsizetype focused = -1;
    QHash<QString, qsizetype> was;
    was.reserve(old.size());
    for (qsizetype i = 0; i < old.size(); ++i) {
        was.insert(old.at(i).key, i);
        if (holds(old.at(i).widget, focus))
            focused = i;
    }
    QList<bool> taken(old.size(), false);
    // Carries the old widget with this row's key to its new index. An old row is taken once at
    // most, so two rows never share a widget. Callers go up the list, which keeps m_built sorted
    // as it is appended to.
    const auto take = [&](qsizetype index) {
        const auto it = was.constFind(m_source.key(index));
        if (it == was.cend() || taken.at(*it))
            return;
        taken[*it] = true;
        Built row = old.at(*it);
        row.index = index;
        if (m_source.update)
            m_source.update(row.widget, index);
        m_built.append(row);
    };
    if (!old.isEmpty()) {
        if (m_count <= std::max(m_look.kept, m_look.whole)) {
            for (qsizetype i = 0; i < m_count; ++i)
                take(i);
        } else {
            // A long list keeps the rows that come near the screen, and the row with the
            // focus wherever it went: the one look down the list's keys, only then.
            const auto [first, last] = band();
            for (qsizetype i = first; i <= last; ++i)
                take(i);
            if (focused >= 0 && !taken.at(focused)) {
                const QString key = old.at(focused).key;
                for (qsizetype i = 0; i < m_count; ++i)
                    if (m_source.key(i) == key) {
                        take(i);
                        break;
                    }
                // The focused row was appended after the band but may belong before it, and the
                // searches in m_built need index order.
                std::sort(m_built.begin(), m_built.end(),
                          [](const Built& a, const Built& b) { return a.index < b.index; });
            }
        }
    }
    m_busy = false;
    placeNow(true);

    // The focus on a row that left moves to the row that took its place (the one before
    // it at the end), else to the screen's first control; before the row goes, so that Qt
    // does not hand it on to a stranger first.
    if (focused >= 0 && !taken.at(focused))
        if (QWidget* target = successor(old.at(focused).index, old.at(focused).widget))
            target->setFocus(InputModality::focusReason());
    for (qsizetype i = 0; i < old.size(); ++i)
        if (!taken.at(i))
            drop(old[i]);
}

QWidget* ControlRows::successor(qsizetype index, QWidget* gone)
{
    if (m_count > 0) {
        // A row without a control (rare: a list's own entry) passes the focus on.
        const qsizetype at = std::min(index, m_count - 1);
        for (qsizetype i = at; i < m_count; ++i)
            if (QWidget* control = controlOf(widget(i)))
                return control;
        for (qsizetype i = at - 1; i >= 0; --i)
            if (QWidget* control = controlOf(widget(i)))
                return control;
    }
    const QList<QWidget*> chain = FocusScope::chain(m_screen);
    // The leaving row still exists here and its controls may be in the chain, so it and everything
    // inside it are passed over.
    const auto first = std::find_if(chain.begin(), chain.end(),
                                    [gone](QWidget* w) { return w != gone && !gone->isAncestorOf(w); });
    return first == chain.end() ? nullptr : *first;
}

void ControlRows::place()
{
    if (m_busy)
        m_again = true;
    else
        placeNow(true);
}

void ControlRows::placeNow(bool letGo)
{
    m_busy = true;
    do {
        // Cleared before the pass, not after it, so a request made while the pass runs brings
        // another round.
        m_again = false;
        placeOnce(letGo);
    } while (m_again);
    m_busy = false;
}

void ControlRows::placeOnce(bool letGo)
{
    const auto [first, last] = band();
    ensure(first, last);
    if (letGo && m_count > std::max(m_look.kept, m_look.whole)) {
        // A long list holds only the rows near the screen, and the one with the focus.
        const QWidget* focus = QApplication::focusWidget();
        // Kept rows move down over the dropped ones within m_built, so their order holds and no
        // second list is needed.
        qsizetype stay = 0;
        for (Built& row : m_built) {
            if ((row.index >= first && row.index <= last) || holds(row.widget, focus))
                m_built[stay++] = row;
            else
                drop(row);
        }
        m_built.resize(stay);
    }
    // Rows built earlier are positioned too, since the origin, the width or their index may have
    // changed.
    for (Built& row : m_built)
        position(row);
    chain();
}

void ControlRows::ensure(qsizetype first, qsizetype last)
{
    if (first > last)
        return;
    // Most calls (a scroll step) find every row built.
    const auto from = std::lower_bound(m_built.cbegin(), m_built.cend(), first,
                                       [](const Built& row, qsizetype i) { return row.index < i; });
    // Indexes are sorted and unique, so checking one entry is enough. For rows 10 to 14, if the
    // entry four after row 10's place is row 14, the ones between must all be there.
    if (m_built.cend() - from > last - first && (from + (last - first))->index == last)
        return;
    QList<Built> merged;
    merged.reserve(m_built.size() + (last - first + 1));
    // build() runs the screen's code while this iterator points into m_built. Callers have m_busy
    // set, so a place() from there waits instead of changing the list underneath. Built rows
    // outside the range are carried over.
    auto it = m_built.cbegin();
    for (qsizetype i = first; i <= last; ++i) {
        while (it != m_built.cend() && it->index < i)
            merged.append(*it++);
        if (it != m_built.cend() && it->index == i) {
            merged.append(*it++);
            continue;
        }
        Built row;
        row.index = i;
        row.key = m_source.key(i);
        row.widget = m_source.build(i);
        if (row.widget->parentWidget() != m_room)
            row.widget->setParent(m_room);
        position(row);
        merged.append(row);
    }
    while (it != m_built.cend())
        merged.append(*it++);
    m_built = std::move(merged);
}

void ControlRows::position(Built& row)
{
    const QRect place = rowRect(row.index);
    const int y = place.y();
    if (row.index > 0 && !row.separator && m_source.separator) {
        row.separator = m_source.separator();
        row.separator->setParent(m_room);
    }
    // A row that moves to the top keeps its separator, hidden, and shows it again if it moves
    // down. For a row at y 96 with a gap of 8, the separator fills 88 to 96.
    if (row.separator) {
        row.separator->setGeometry(m_origin.x(), y - m_look.gap, m_width, m_look.gap);
        row.separator->setVisible(row.index > 0);
    }
    row.widget->setGeometry(place);
    row.widget->show();
}

void ControlRows::chain()
{
    QList<QPointer<QWidget>> order;
    order.reserve(m_built.size());
    for (const Built& row : std::as_const(m_built))
        order.append(row.widget);
    // Most scroll steps end here. QPointer entries turn null when their widget is deleted, so a
    // new widget at the same address is not mistaken for the one already linked.
    if (order == m_chained)
        return;
    m_chained = std::move(order);
    // The keyboard and a screen reader meet the rows in the order they are shown: the
    // focus chain follows it, and so does the order of the room's children (raising only
    // restacks rows that never overlap).
    QWidget* before = m_chainAfter;
    for (const Built& row : std::as_const(m_built)) {
        if (row.separator)
            row.separator->raise();
        row.widget->raise();
        // A row without a control leaves `before` alone, so the next control is linked to the last
        // one found.
        if (QWidget* control = controlOf(row.widget)) {
            if (before)
                QWidget::setTabOrder(before, control);
            before = control;
        }
    }
}

void ControlRows::drop(Built& row)
{
    for (QWidget* w : {row.widget, row.separator})
        if (w) {
            // Hidden at once but deleted later: the list may be changing because of a click inside
            // this very row, whose handler is still running.
            w->hide();
            w->deleteLater();
        }
    row.widget = row.separator = nullptr;
}

QWidget* ControlRows::controlOf(QWidget* widget) const
{
    return m_source.control ? m_source.control(widget) : widget;
}

QWidget* ControlRows::widget(qsizetype index)
{
    if (index < 0 || index >= m_count)
        return nullptr;
    held([&] { ensure(index, index); });
    // held() lets no row go, so the search finds the row that was just built or was there before.
    const auto it = std::lower_bound(m_built.cbegin(), m_built.cend(), index,
                                     [](const Built& row, qsizetype i) { return row.index < i; });
    return it->widget;
}

QList<QWidget*> ControlRows::widgets()
{
    // For an empty list this asks for rows 0 to -1, and nothing is built.
    held([&] { ensure(0, m_count - 1); });
    QList<QWidget*> all;
    all.reserve(m_built.size());
    for (const Built& row : std::as_const(m_built))
        all.append(row.widget);
    return all;
}

void ControlRows::held(const std::function<void()>& work)
{
    // Within a running pass the work just joins in; the outer call clears m_busy and links the
    // rows.
    if (m_busy) {
        work();
        return;
    }
    m_busy = true;
    work();
    m_busy = false;
    // Rows asked for here stay even if far: the caller is about to use them.
    if (m_again)
        placeNow(false);
    else
        chain();
}

bool ControlRows::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_viewport && event->type() == QEvent::Resize)
        place();
    // The resize is only watched here and still reaches the viewport.
    return QObject::eventFilter(watched, event);
}
