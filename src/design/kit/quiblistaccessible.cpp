/*
 * Presents a QuibList to assistive technology as two levels: the list's own interface and, beneath
 * it, one item per row. Items are built on demand in child(), registered with QAccessible and
 * remembered in m_items by row, so focusChild() and childAt() return the same item for the same
 * row. An item holds just the list and a row number and reads its text, state and actions live.
 * When rows shift, move() must renumber the items, or they would describe their neighbours.
 */
#include "quiblistaccessible.h"

#include "core/l10n.h"
#include "design/kit/quiblist.h"

#include <QAccessible>
#include <QPointer>

// One row as a list item: named by its text, focusable, with the list's actions.
class QuibListItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    QuibListItemAccessible(QuibList* list, int row) : m_list(list), m_row(row) {}
    int row() const { return m_row; }
    void setRow(int row) { m_row = row; }

    // There is no check for a negative row because child() and move() hand over rows from 0 up.
    // With 5 rows, item 4 is valid and item 5 is not.
    bool isValid() const override { return m_list && m_row < m_list->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_list); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return m_list->rowText(m_row);
        if (t == QAccessible::Description)
            return m_list->model()->index(m_row, 0).data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = m_list->rowRect(m_row);
        // rowRect() is in the list's coordinates while accessibility expects the screen's, so the
        // corner is mapped and the size kept.
        return QRect(m_list->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override
    {
        // A row that is a switch reads as one: the bus carries no "checkable" state, so
        // an item that is off would not say it can be turned on.
        if (isValid() && m_list->model()->index(m_row, 0).data(Qt::CheckStateRole).isValid())
            return QAccessible::CheckBox;
        return QAccessible::ListItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.focusable = true;
        if (!isValid())
            return s;
        const bool current = m_list->currentRow() == m_row;
        const QModelIndex index = m_list->model()->index(m_row, 0);
        if (const QVariant checked = index.data(Qt::CheckStateRole); checked.isValid()) {
            // A switch: on or off is its state; the keyboard's row is told by the focus
            // alone, or every list of switches would read its last row as picked.
            s.checkable = true;
            s.checked = checked.toInt() == Qt::Checked;
        } else {
            s.selectable = true;
            s.selected = current;
        }
        // A row without a value for this role can't be opened and gets none of the three flags; a
        // value of false makes it expandable and collapsed.
        if (const QVariant open = index.data(QuibList::expandedRole); open.isValid()) {
            s.expandable = true;
            s.expanded = open.toBool();
            s.collapsed = !open.toBool();
        }
        s.focused = current && m_list->hasFocus();
        s.offscreen = !m_list->visibleWindow().intersects(m_list->rowRect(m_row));
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the action interface is the second base, so its address differs from
        // this object's, and a void pointer would lose that adjustment.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        // Press needs an activatable list, and toggle also needs a row with a check state; setting
        // focus is offered regardless.
        if (m_list && m_list->activatable()) {
            names << pressAction();
            if (checkable())
                names << toggleAction();
        }
        names << setFocusAction();
        if (m_list && m_list->m_copyable)
            names << QuibList::copyAction;
        if (isValid())
            names << m_list->rowActions(m_row);
        return names;
    }
    void doAction(const QString& name) override
    {
        if (!isValid())
            return;
        if (name == setFocusAction()) {
            m_list->setCurrentRow(m_row);
            m_list->setFocus(Qt::OtherFocusReason);
        } else {
            // The row acted on is where the reader is: it becomes current, so a row that
            // takes a deleted one's place takes over from it.
            m_list->setCurrentRow(m_row);
            // Press and toggle both become the list's activate action. Other names, such as copy
            // or one of the row's own, reach trigger() unchanged.
            const bool press = name == pressAction() || (name == toggleAction() && checkable());
            m_list->trigger(m_row, press ? QuibList::activateAction : name);
        }
    }
    QString localizedActionName(const QString& name) const override
    {
        if (name == QuibList::copyAction)
            return L(QStringLiteral("Копировать"));
        return QAccessibleActionInterface::localizedActionName(name);
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (name == pressAction() && m_list && m_list->activatable())
            return {QStringLiteral("Return"), QStringLiteral("Space")};
        if (name == QuibList::copyAction)
            return {QStringLiteral("Ctrl+C")};
        return {};
    }

private:
    bool checkable() const
    {
        // Validity is tested, not the value: an unchecked row holds 0, which is still a valid
        // variant, so it counts as checkable.
        return isValid() && m_list->model()->index(m_row, 0).data(Qt::CheckStateRole).isValid();
    }

    // Turns null when the list is destroyed, which makes an item that a reader still holds invalid
    // instead of leaving it dangling.
    QPointer<QuibList> m_list;
    int m_row;
};

QuibListAccessible::QuibListAccessible(QuibList* list) : QAccessibleWidget(list, QAccessible::List) {}

QuibListAccessible::~QuibListAccessible()
{
    // The items are registered separately from this interface, so they would stay in Qt's registry
    // if they were not deleted here.
    drop();
}

void QuibListAccessible::installFactory()
{
    // A static local is initialised once, so later calls don't add a second factory.
    static const bool installed = [] {
        QAccessible::installFactory([](const QString& className, QObject* object) -> QAccessibleInterface* {
            if (className == QLatin1String("QuibList") && object && object->isWidgetType())
                return new QuibListAccessible(static_cast<QuibList*>(object));
            // Null lets Qt go on to other factories for this object.
            return nullptr;
        });
        return true;
    }();
    Q_UNUSED(installed);
}

QuibList* QuibListAccessible::list() const
{
    return static_cast<QuibList*>(widget());
}

int QuibListAccessible::childCount() const
{
    return list()->count();
}

QAccessibleInterface* QuibListAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // A row asked for before gets its existing item, so a reader sees one stable object per row.
    if (const auto it = m_items.constFind(index); it != m_items.constEnd())
        return QAccessible::accessibleInterface(*it);
    auto* item = new QuibListItemAccessible(list(), index);
    // Registering hands the item to Qt, which then owns it; the map keeps just the id, and the
    // item is freed through deleteAccessibleInterface().
    m_items.insert(index, QAccessible::registerAccessibleInterface(item));
    return item;
}

int QuibListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // Searches the items made so far by identity, so an interface that child() did not create
    // gives -1.
    for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it)
        if (QAccessible::accessibleInterface(*it) == child)
            return it.key();
    return -1;
}

QAccessibleInterface* QuibListAccessible::focusChild() const
{
    return list()->hasFocus() && list()->currentRow() >= 0 ? child(list()->currentRow()) : nullptr;
}

QAccessibleInterface* QuibListAccessible::childAt(int x, int y) const
{
    const int row = list()->rowAt(list()->mapFromGlobal(QPoint(x, y)).y());
    return row >= 0 ? child(row) : nullptr;
}

// Expects `to` to give different rows for different kept rows, since a second insert at one key
// would replace the first id. If row 2 is removed, items 2 and 5 get -1 and 4: the first is
// deleted, the second becomes row 4.
void QuibListAccessible::move(const std::function<int(int)>& to)
{
    // Filled apart from the old map, because renumbering in place could overwrite an item not yet
    // moved, as when 3 becomes 4 while 4 becomes 5.
    QHash<int, QAccessible::Id> kept;
    kept.reserve(m_items.size());
    for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it) {
        const int row = to(it.key());
        if (row < 0) {
            QAccessible::deleteAccessibleInterface(*it);
            continue;
        }
        static_cast<QuibListItemAccessible*>(QAccessible::accessibleInterface(*it))->setRow(row);
        kept.insert(row, *it);
    }
    m_items = std::move(kept);
}

void QuibListAccessible::drop()
{
    move([](int) { return -1; });
}
