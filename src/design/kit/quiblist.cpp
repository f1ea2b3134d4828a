#include "quiblist.h"

#include "design/controls/quibglass.h"
#include "design/controls/quibglasssurface.h"
#include "design/controls/quibtheme.h"
#include "design/kit/quiblistaccessible.h"
#include "platform/accessibility.h"
#include "platform/desktopprobes.h"

#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <numeric>

namespace {
struct ListLook
{
    int ringWidth = 2;
    double ringRadius = 12;
    int ringInset = 3;
    // More changed rows than this at once are measured again only when next seen.
    int eagerMeasure = 256;
    // Qt's bridge answers a reorder by naming every row on the bus, on this thread: a
    // longer list is left for the reader to ask about.
    int announceRows = 64;
    // Rows that grow or shrink at once; more jump.
    int animateRows = 64;
    // The wash over a row held down.
    double pressedWash = 0.08;
};
} // namespace

// ---- list ---------------------------------------------------------------------

// Where the rows are painted: the list's own size, over the card; input goes to the list.
class QuibListCanvas final : public QWidget
{
public:
    explicit QuibListCanvas(QuibList* list) : QWidget(list), m_list(list)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // A taller or shorter list repaints what moved, not every row in view.
        setAttribute(Qt::WA_StaticContents);
    }

protected:
    void paintEvent(QPaintEvent* event) override { m_list->paintRows(event); }

private:
    QuibList* m_list;
};

QuibList::QuibList(QWidget* parent) : QWidget(parent), m_canvas(new QuibListCanvas(this))
{
    QuibListAccessible::installFactory();
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMouseTracking(true);
    // Growing or shrinking, the list repaints what moved (the rows settle a width change).
    setAttribute(Qt::WA_StaticContents);
    QuibTheme::follow(this);
    m_motion.setCallback([this] { motionFrame(); });
}

QuibList::~QuibList() = default;

void QuibList::setModel(QAbstractItemModel* model)
{
    if (m_model)
        m_model->disconnect(this);
    m_model = model;
    if (model) {
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &QuibList::aboutToReset);
        connect(model, &QAbstractItemModel::modelReset, this, &QuibList::reset);
        connect(model, &QAbstractItemModel::rowsInserted, this, &QuibList::rowsInserted);
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &QuibList::rowsAboutToBeRemoved);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &QuibList::rowsRemoved);
        connect(model, &QAbstractItemModel::rowsMoved, this, &QuibList::rowsMoved);
        connect(model, &QAbstractItemModel::dataChanged, this, &QuibList::dataChanged);
        connect(model, &QAbstractItemModel::layoutChanged, this, &QuibList::layoutChanged);
        connect(model, &QObject::destroyed, this, &QuibList::reset);
    }
    reset();
}

void QuibList::setRows(const QuibListRows* rows)
{
    m_rows = rows;
    reset();
}

void QuibList::setPadding(int top, int bottom)
{
    m_padTop = top;
    m_padBottom = bottom;
    heightsChanged();
}

void QuibList::setCard(double radius, QuibGlass glass)
{
    m_wantCard = true;
    m_cardRadius = radius;
    m_glass = glass;
    if (m_card) {
        m_card->setCornerRadius(radius);
        m_card->setGlass(glass);
    }
    placeCard();
}

int QuibList::count() const
{
    return m_model && m_rows ? m_model->rowCount() : 0;
}

int QuibList::currentRow() const
{
    return m_current.isValid() ? m_current.row() : -1;
}

void QuibList::setCurrentRow(int row)
{
    const int before = currentRow();
    if (row < 0 || row >= count())
        m_current = QPersistentModelIndex();
    else
        m_current = m_model->index(row, 0);
    if (currentRow() == before)
        return;
    if (before >= 0 && before < count())
        update(rowRect(before));
    if (currentRow() >= 0) {
        update(rowRect(currentRow()));
        scrollToRow(currentRow());
    }
    m_spoken = spoken(currentRow());
    notifyFocus();
    Q_EMIT currentRowChanged(currentRow());
}

QString QuibList::rowText(int row) const
{
    if (row < 0 || row >= count())
        return {};
    const QModelIndex index = m_model->index(row, 0);
    const QString spoken = index.data(Qt::AccessibleTextRole).toString();
    return spoken.isEmpty() ? index.data(Qt::DisplayRole).toString() : spoken;
}

QStringList QuibList::rowActions(int row) const
{
    if (row < 0 || row >= count())
        return {};
    return m_model->index(row, 0).data(actionsRole).toStringList();
}

void QuibList::trigger(int row, const QString& action)
{
    if (row < 0 || row >= count())
        return;
    if (action == activateAction) {
        if (m_activatable)
            Q_EMIT activated(row);
    } else if (action == copyAction && m_copyable)
        Q_EMIT copyRequested(row);
    else if (rowActions(row).contains(action))
        Q_EMIT actionTriggered(row, action);
}

QString QuibListRows::actionAt(const QModelIndex&, const QRect&, const QPoint&) const
{
    return QuibList::activateAction;
}

// ---- model changes ---------------------------------------------------------------

void QuibList::moveAccessibleRows(const std::function<int(int)>& to)
{
    // Items made for an asking reader are kept right even while no reader is active now.
    if (auto* iface = dynamic_cast<QuibListAccessible*>(QAccessible::queryAccessibleInterface(this))) {
        if (to)
            iface->move(to);
        else
            iface->drop();
    }
    if (!Accessibility::listening() || count() > ListLook().announceRows)
        return;
    QAccessibleEvent event(this, QAccessible::ObjectReorder);
    Accessibility::send(event);
}

void QuibList::aboutToReset()
{
    m_currentKey = currentRow() >= 0 ? m_current.data(keyRole).toString() : QString();
    m_currentBefore = currentRow();
}

void QuibList::reset()
{
    stopMotion();
    m_heights.assign(size_t(count()), -1);
    m_uniform = -1;
    m_hover = -1;
    const int before = std::exchange(m_currentBefore, -1);
    int now = -1;
    if (!m_currentKey.isEmpty()) {
        // The model says who each row is: the current row stays the current row.
        const QModelIndexList found = m_model->match(m_model->index(0, 0), keyRole, m_currentKey, 1,
                                                     Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (!found.isEmpty()) {
            m_current = found.first();
            now = m_current.row();
        }
        m_currentKey.clear();
    }
    // The current row keeps its item too: a reader on it (a list read again under it) is
    // still on that row, not on an element gone. The others go.
    if (before >= 0 && now >= 0)
        moveAccessibleRows([before, now](int row) { return row == before ? now : -1; });
    else
        moveAccessibleRows(nullptr);
    heightsChanged();
}

void QuibList::rowsInserted(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid() || !m_rows)
        return;
    stopMotion();
    m_heights.insert(m_heights.begin() + first, size_t(last - first + 1), -1);
    const int n = last - first + 1;
    moveAccessibleRows([=](int row) { return row < first ? row : row + n; });
    heightsChanged();
    if (canAnimate(n)) {
        m_growFirst = first;
        m_growLast = last;
        startMotion(m_padTop + tops()[size_t(first)]);
    }
}

void QuibList::rowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid() || !m_rows)
        return;
    stopMotion();
    const int row = currentRow();
    m_refocus = row >= first && row <= last ? first : -1;
    m_closing = canAnimate(last - first + 1) ? tops()[size_t(last) + 1] - tops()[size_t(first)] : 0;
}

void QuibList::rowsRemoved(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid() || !m_rows)
        return;
    m_heights.erase(m_heights.begin() + first, m_heights.begin() + last + 1);
    m_hover = -1;
    const int n = last - first + 1;
    moveAccessibleRows([=](int row) { return row < first ? row : row > last ? row - n : -1; });
    heightsChanged();
    if (m_closing > 0) {
        m_gapBefore = first;
        m_gapHeight = std::exchange(m_closing, 0);
        startMotion(m_padTop + tops()[size_t(first)]);
    }
    // The current row went: the row that took its place (or the one before, at the end)
    // is current, so the keyboard and the reader go on from there.
    if (const int gone = std::exchange(m_refocus, -1); gone >= 0 && count() > 0)
        setCurrentRow(std::min(gone, count() - 1));
}

void QuibList::rowsMoved(const QModelIndex&, int first, int last, const QModelIndex&, int to)
{
    stopMotion();
    // Heights travel with their rows.
    if (to > last)
        std::rotate(m_heights.begin() + first, m_heights.begin() + last + 1, m_heights.begin() + to);
    else
        std::rotate(m_heights.begin() + to, m_heights.begin() + first, m_heights.begin() + last + 1);
    // `to` is the place before which the rows go, counted before the move.
    const int n = last - first + 1;
    moveAccessibleRows([=](int row) {
        if (row >= first && row <= last)
            return to > last ? row + (to - last - 1) : row - (first - to);
        if (to > last && row > last && row < to)
            return row - n;
        if (to < first && row >= to && row < first)
            return row + n;
        return row;
    });
    heightsChanged();
}

void QuibList::layoutChanged()
{
    // The order changed in a way the model did not spell out: measure again as rows are seen.
    stopMotion();
    std::fill(m_heights.begin(), m_heights.end(), -1);
    m_hover = -1;
    moveAccessibleRows(nullptr);
    heightsChanged();
}

void QuibList::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (!m_rows || !topLeft.isValid())
        return;
    const int first = topLeft.row(), last = bottomRight.row();
    // Only the part in view is repainted: rows changed far off cost nothing until seen.
    const auto repaint = [&] { update(rowRect(first).united(rowRect(last)).intersected(visibleWindow())); };
    if (m_rows->uniform()) {
        repaint();
        if (currentRow() >= first && currentRow() <= last)
            notifyCurrentChanges();
        return;
    }
    const ListLook look;
    bool moved = false;
    for (int row = first; row <= last; ++row) {
        const int before = m_heights[size_t(row)];
        if (last - first < look.eagerMeasure && before >= 0 && m_width == width())
            measure(row);
        else
            m_heights[size_t(row)] = -1;
        moved = moved || m_heights[size_t(row)] != before;
    }
    if (moved)
        heightsChanged();
    else
        repaint();
    if (currentRow() >= first && currentRow() <= last)
        notifyCurrentChanges();
}

QuibList::Spoken QuibList::spoken(int row) const
{
    if (row < 0 || row >= count())
        return {};
    const QModelIndex index = m_model->index(row, 0);
    return {rowText(row), index.data(Qt::CheckStateRole), index.data(expandedRole)};
}

void QuibList::notifyCurrentChanges()
{
    // Only a change of what the row is or of its state is heard: counters that move on
    // every poll sit in the description, which is read when asked for.
    const Spoken now = spoken(currentRow());
    const Spoken before = std::exchange(m_spoken, now);
    if (!Accessibility::listening() || now == before)
        return;
    if (now.name != before.name) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        event.setChild(currentRow());
        Accessibility::send(event);
    }
    QAccessible::State changed;
    changed.checked = now.checked != before.checked;
    changed.expanded = changed.collapsed = now.expanded != before.expanded;
    if (changed.checked || changed.expanded) {
        QAccessibleStateChangeEvent event(this, changed);
        event.setChild(currentRow());
        Accessibility::send(event);
    }
}

// ---- where the list is seen ---------------------------------------------------------

void QuibList::findScrollArea()
{
    QAbstractScrollArea* area = nullptr;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* a = qobject_cast<QAbstractScrollArea*>(w); a && a->viewport()->isAncestorOf(this)) {
            area = a;
            break;
        }
    if (area == m_area)
        return;
    if (m_area) {
        m_area->viewport()->removeEventFilter(this);
        m_area->verticalScrollBar()->disconnect(this);
    }
    m_area = area;
    m_viewport = area ? area->viewport() : nullptr;
    if (area) {
        area->viewport()->installEventFilter(this);
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &QuibList::placeCard);
    }
}

QRect QuibList::visibleWindow() const
{
    if (!m_area)
        return rect();
    QWidget* port = m_area->viewport();
    return QRect(mapFrom(port, QPoint(0, 0)), port->size()).intersected(rect());
}

void QuibList::placeCard()
{
    if (!m_wantCard)
        return;
    if (!m_card) {
        m_card = new QuibGlassSurface(m_cardRadius, m_glass, this);
        m_card->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_card->stackUnder(m_canvas);
        m_card->show();
    }
    // The card covers the visible part and reaches past it by more than its corners, so
    // its rounded ends show only where the list really begins and ends.
    const int reach = int(std::ceil(std::max(0.0, m_cardRadius))) + 4;
    const QRect window = visibleWindow();
    QRect r = rect();
    if (!window.isEmpty())
        r = QRect(0, window.top() - reach, width(), window.height() + 2 * reach).intersected(rect());
    if (m_card->geometry() != r)
        m_card->setGeometry(r);
}

bool QuibList::eventFilter(QObject* watched, QEvent* event)
{
    // Compared as a plain widget: the filter also sees events while the scroll area is being
    // destroyed, when it is no longer a scroll area.
    if (event->type() == QEvent::Resize && m_viewport && watched == m_viewport.data())
        placeCard();
    return QWidget::eventFilter(watched, event);
}

void QuibList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    findScrollArea();
    placeCard();
}

void QuibList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_canvas->setGeometry(rect());
    if (width() != m_width)
        heightsChanged();
    placeCard();
}

void QuibList::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    placeCard();
}

QVariant QuibList::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Tab arriving makes the scroll area show this much of the list: the current row, not
    // the middle of a list taller than the view.
    if (query == Qt::ImCursorRectangle && currentRow() >= 0)
        return rowRect(currentRow());
    return QWidget::inputMethodQuery(query);
}

void QuibList::scrollToRow(int row)
{
    auto* area = qobject_cast<QScrollArea*>(m_area.data());
    if (!area || !area->widget() || !area->widget()->isAncestorOf(this))
        return;
    const QRect r = rowRect(row);
    const QPoint at = mapTo(area->widget(), r.center());
    area->ensureVisible(at.x(), at.y(), 0, r.height() / 2 + 8);
}

// ---- painting and input ------------------------------------------------------------

void QuibList::paintRows(QPaintEvent* event)
{
    m_painted.clear();
    if (!count())
        return;
    const QRect window = event->rect().intersected(visibleWindow());
    measureWindow(window.top(), window.bottom() + 1);
    const int h = m_padTop + contentHeight() + m_padBottom;
    if (h != m_lastHeight) {
        // Rows just measured changed the list's height: lay out again after this paint.
        m_lastHeight = h;
        updateGeometry();
        placeCard();
    }
    QPainter p(m_canvas);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int last = count() - 1;
    int row = rowAt(std::max(window.top(), m_padTop));
    if (row < 0)
        return;
    for (; row <= last; ++row) {
        QRect r = rowRect(row);
        if (r.top() > window.bottom())
            break;
        const int shown = r.height();
        if (motionActive())
            r.setHeight(rowHeight(row));
        QuibListRows::State state;
        state.current = row == currentRow();
        state.focused = state.current && hasFocus() && m_ring;
        state.first = row == 0;
        state.hovered = row == m_hover;
        if (m_pressArmed && m_press.isValid() && m_press.row() == row)
            state.pressed = m_pressAction;
        p.save();
        if (shown < r.height())
            p.setClipRect(QRect(r.left(), r.top(), r.width(), shown));
        m_rows->paint(p, r, m_model->index(row, 0), state);
        if (state.pressed == activateAction) {
            // The row held down, as a button shows it; released off the row it does nothing.
            QColor wash = QuibTheme::shared().palette().ink;
            wash.setAlphaF(float(ListLook().pressedWash));
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(wash);
            p.drawRoundedRect(QRectF(r), ListLook().ringRadius, ListLook().ringRadius);
        }
        p.restore();
        if (state.focused) {
            const ListLook look;
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QuibTheme::shared().palette().brand, look.ringWidth));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(r).adjusted(look.ringInset, look.ringInset / 2.0, -look.ringInset,
                                                 -look.ringInset / 2.0),
                              look.ringRadius, look.ringRadius);
            p.restore();
        }
        m_painted.append(row);
    }
}

void QuibList::keyPressEvent(QKeyEvent* event)
{
    m_ring = true;
    const int n = count();
    const int row = currentRow();
    const int page =
        std::max(1, (m_area ? m_area->viewport()->height() : height()) / std::max(1, estimate()));
    if (event->matches(QKeySequence::Copy) && m_copyable && row >= 0) {
        trigger(row, copyAction);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Down:
        setCurrentRow(std::min(n - 1, row + 1));
        break;
    case Qt::Key_Up:
        setCurrentRow(row < 0 ? 0 : std::max(0, row - 1));
        break;
    case Qt::Key_Home:
        setCurrentRow(0);
        break;
    case Qt::Key_End:
        setCurrentRow(n - 1);
        break;
    case Qt::Key_PageDown:
        setCurrentRow(std::min(n - 1, row + page));
        break;
    case Qt::Key_PageUp:
        setCurrentRow(std::max(0, row - page));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (row >= 0 && m_activatable) {
            trigger(row, activateAction);
            break;
        }
        [[fallthrough]];
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void QuibList::mousePressEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint().y());
    if (event->button() != Qt::LeftButton || row < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_ring = false;
    setCurrentRow(row);
    // A press only aims: the action runs on release over the same target, as a button's does.
    m_press = m_model->index(row, 0);
    m_pressAction = pressTarget(row, event->position().toPoint());
    setPressed(m_pressAction);
}

QString QuibList::pressTarget(int row, const QPoint& pos) const
{
    if (row < 0 || row >= count())
        return {};
    const QString action = m_rows->actionAt(m_model->index(row, 0), rowRect(row), pos);
    return action == activateAction && !m_activatable ? QString() : action;
}

void QuibList::setPressed(const QString& action)
{
    const bool armed = !action.isEmpty() && action == m_pressAction && m_press.isValid();
    if (armed == m_pressArmed)
        return;
    m_pressArmed = armed;
    if (m_press.isValid())
        update(rowRect(m_press.row()));
}

void QuibList::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_press.isValid()) {
        m_press = QPersistentModelIndex();
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const int row = m_press.row();
    const QPoint at = event->position().toPoint();
    const bool over = rowAt(at.y()) == row && pressTarget(row, at) == m_pressAction;
    const QString action = std::exchange(m_pressAction, QString());
    setPressed(QString());
    m_press = QPersistentModelIndex();
    if (over && !action.isEmpty())
        trigger(row, action);
}

void QuibList::mouseMoveEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint().y());
    // Dragged off its target a press lets go of it; back on, it takes it again.
    if (m_press.isValid())
        setPressed(row == m_press.row() ? pressTarget(row, event->position().toPoint()) : QString());
    if (row != m_hover) {
        const int before = m_hover;
        m_hover = row;
        if (before >= 0)
            update(rowRect(before));
        if (row >= 0)
            update(rowRect(row));
    }
    QWidget::mouseMoveEvent(event);
}

void QuibList::leaveEvent(QEvent* event)
{
    if (m_hover >= 0)
        update(rowRect(m_hover));
    m_hover = -1;
    QWidget::leaveEvent(event);
}

void QuibList::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
        event->reason() == Qt::ShortcutFocusReason)
        m_ring = true;
    if (currentRow() < 0 && count() > 0)
        setCurrentRow(0);
    else if (currentRow() >= 0)
        update(rowRect(currentRow()));
    // Qt tells the reader that the list took focus after this returns: the row's word
    // comes after it, so the reader lands on the row.
    QMetaObject::invokeMethod(this, &QuibList::notifyFocus, Qt::QueuedConnection);
}

void QuibList::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (currentRow() >= 0)
        update(rowRect(currentRow()));
}

void QuibList::notifyFocus()
{
    if (!Accessibility::listening() || !hasFocus() || currentRow() < 0)
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(currentRow());
    Accessibility::send(event);
}

// ---- row motion --------------------------------------------------------------------

void QuibList::animateNextChange()
{
    if (!m_motionTiming)
        return;
    // The changes the caller makes now, not a later poll's.
    m_motionWanted = true;
    QMetaObject::invokeMethod(
        this, [this] { m_motionWanted = false; }, Qt::QueuedConnection);
}

bool QuibList::canAnimate(int rows) const
{
    return m_motionWanted && m_motionTiming && isVisible() && rows <= ListLook().animateRows &&
           !DesktopProbes::shared().reduceMotion();
}

void QuibList::startMotion(int fromTop)
{
    m_motionTop = fromTop;
    m_topsDirty = true;
    // From the start without a frame for the jump there.
    m_motion.setCallback({});
    m_motion.jumpTo(0.0);
    m_motion.setCallback([this] { motionFrame(); });
    m_motion.animateTo(1.0, *m_motionTiming);
}

void QuibList::motionFrame()
{
    if (!motionActive())
        return;
    if (!m_motion.animating()) {
        m_growFirst = m_growLast = m_gapBefore = -1;
        m_gapHeight = 0;
    }
    m_topsDirty = true;
    const int h = m_padTop + contentHeight() + m_padBottom;
    if (h != m_lastHeight) {
        m_lastHeight = h;
        updateGeometry();
        layOutAround();
        placeCard();
    }
    // Only what moves: the rows from the change down to the bottom of the view.
    const QRect window = visibleWindow();
    update(
        QRect(0, m_motionTop, width(), std::max(0, window.bottom() + 1 - m_motionTop)).intersected(window));
}

void QuibList::stopMotion()
{
    if (!motionActive())
        return;
    // Ends where the rows stand without motion; the change under way lays them out anew.
    m_growFirst = m_growLast = m_gapBefore = -1;
    m_gapHeight = 0;
    m_topsDirty = true;
    m_motion.jumpTo(1.0);
}
