/*
 * Gives assistive technology its view of the widgets. describe() keeps a Description in a Holder
 * child of the widget, and the factory set up by install() answers Qt with a DescribedWidget that
 * calls the description's functions whenever it is asked. Rows a widget paints itself become
 * PaintedItem children, numbered after its child widgets. Changes go out through send(), which
 * tells the observer first, then Qt, and passes state changes on to AtSpiStates as well.
 */
#include "accessibility.h"

#include "atspistates.h"
#include "focusfirst.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace Accessibility {
namespace {

// Lives as a (non-widget) child of the described widget, so the description dies with it.
class Holder final : public QObject
{
public:
    explicit Holder(QWidget* owner) : QObject(owner) {}
    ~Holder() override
    {
        // Qt keeps a registered interface until it is deleted by its id, so the ones made in
        // itemInterface() are given back here.
        for (const QAccessible::Id id : std::as_const(itemIds))
            QAccessible::deleteAccessibleInterface(id);
    }

    Description description;
    // From an item's index to its interface's id. The entry belongs to the position, not to the
    // row's content: after the list changes, the same interface speaks for whatever row is now at
    // that index.
    QHash<int, QAccessible::Id> itemIds;
};

// Searches the direct children. Holder has no Q_OBJECT, so qobject_cast cannot pick it out and
// dynamic_cast does.
Holder* holderOf(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    for (QObject* child : widget->children())
        if (auto* holder = dynamic_cast<Holder*>(child))
            return holder;
    return nullptr;
}

// Calls the description's function anew each time, so callers get the rows as they are now. A null
// or undescribed widget gives an empty list.
QList<Item> itemsOf(const QWidget* widget)
{
    const Description* d = descriptionOf(widget);
    return d && d->items ? d->items() : QList<Item>{};
}

// The child widgets that are elements: Qt's own rule, without hidden decorations.
QList<QWidget*> elementChildren(const QWidget* widget)
{
    // The order is that of children(), and child indexes are counted from it. Hidden here means
    // described as hidden; a widget that is merely not showing keeps its place, so indexes do not
    // shift when it comes and goes.
    QList<QWidget*> list;
    for (QObject* o : widget->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow() && !qobject_cast<QMenu*>(w) && !isHidden(w))
            list.append(w);
    }
    return list;
}

// An accessible name set on the widget wins over a label's or button's own text. The mnemonic mark
// is dropped: "&Save" is read as "Save".
QString ownText(const QWidget* widget)
{
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return QString(button->text()).remove(QLatin1Char('&'));
    return {};
}

} // namespace

LeafItem::LeafItem(QWidget* owner) : m_owner(owner) {}

QWidget* LeafItem::owner() const
{
    return m_owner;
}

QWindow* LeafItem::window() const
{
    // A client may still hold an item after its owner has gone; the accessors then answer with
    // null.
    return m_owner ? m_owner->window()->windowHandle() : nullptr;
}

QAccessibleInterface* LeafItem::parent() const
{
    return m_owner ? QAccessible::queryAccessibleInterface(m_owner.data()) : nullptr;
}

QString LeafItem::text(QAccessible::Text t) const
{
    return t == QAccessible::Name ? item().name : QString();
}

// An item without a checked value is left as it was. One whose value is false becomes checkable
// and unchecked, which a reader tells apart from an item that cannot be checked.
QAccessible::State LeafItem::withChecked(QAccessible::State s, const Item& item)
{
    if (item.checked) {
        s.checkable = true;
        s.checked = *item.checked;
    }
    return s;
}

namespace {

// A row a widget paints itself.
class PaintedItem final : public LeafItem, public QAccessibleActionInterface
{
public:
    // Keeps the index and not the item, so each call reads the current row.
    PaintedItem(QWidget* owner, int index) : LeafItem(owner), m_index(index) {}

    // When the list shrinks, the interfaces past its end turn invalid: index 3 is no longer good
    // once three rows are left.
    bool isValid() const override { return owner() && m_index < itemsOf(owner()).size(); }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const Item it = item();
        if (!owner() || !owner()->isVisible())
            s.invisible = true;
        // The keyboard focus belongs to the owner, so a row counts as focused only while the owner
        // has the focus and marks that row.
        if (pressable()) {
            s.focusable = true;
            s.focused = it.focused && owner()->hasFocus();
        }
        if (it.role == QAccessible::Button || it.selected) {
            s.selectable = it.selected;
            s.selected = it.selected;
        }
        return withChecked(s, it);
    }
    QRect rect() const override
    {
        if (!owner())
            return {};
        const QRect r = item().rect;
        // An item's rectangle is in its owner's coordinates. With the owner at (100, 100) on the
        // screen, a row at (0, 40) is reported at (100, 140), its size unchanged.
        return QRect(owner()->mapToGlobal(r.topLeft()), r.size());
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override
    {
        return pressable() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override
    {
        // pressable() has made sure that there is a description with a pressItem function, so the
        // call below needs no check of its own.
        if (name == pressAction() && pressable())
            descriptionOf(owner())->pressItem(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int index() const { return m_index; }

private:
    Item item() const override
    {
        // Past the end it gives an empty Item, which lets state(), rect() and text() do without
        // range checks.
        const QList<Item> items = itemsOf(owner());
        return m_index < items.size() ? items[m_index] : Item{};
    }
    bool pressable() const
    {
        const Description* d = descriptionOf(owner());
        // A tab or a list's option is picked as a button is pressed: all are focusable and
        // offer the press.
        const QAccessible::Role role = item().role;
        return d && d->pressItem &&
               (role == QAccessible::Button || role == QAccessible::PageTab || role == QAccessible::ListItem);
    }

    int m_index;
};

// The described role comes first, then what the widget's class suggests. role() calls this each
// time, so a role described later takes effect although the base class was given one at
// construction.
QAccessible::Role roleFor(QWidget* widget)
{
    const Description* d = descriptionOf(widget);
    if (d && d->role != QAccessible::NoRole)
        return d->role;
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->isCheckable() ? QAccessible::CheckBox : QAccessible::Button;
    if (qobject_cast<QLabel*>(widget))
        return QAccessible::StaticText;
    return QAccessible::Client;
}

// Every described widget and every plain container: reads the description on each
// call, so a later description or change shows at once.
class DescribedWidget final : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit DescribedWidget(QWidget* widget) : QAccessibleWidget(widget, roleFor(widget)) {}

    QAccessible::Role role() const override { return roleFor(widget()); }

    QString text(QAccessible::Text t) const override
    {
        // Asked after its widget has gone (Qt checks isValid() first; not every caller does).
        if (!widget())
            return {};
        // A name is sought in this order: the described name, the joined texts of a combined
        // element, the widget's own text, and for a window its title.
        const Description* d = desc();
        if (t == QAccessible::Name) {
            if (d && d->name)
                return d->name();
            if (d && d->combined)
                return combinedText();
            const QString own = ownText(widget());
            return own.isEmpty() && widget()->isWindow() ? widget()->windowTitle() : own;
        }
        if (t == QAccessible::Value && d && d->value)
            return d->value();
        if (t == QAccessible::Description && d && d->description)
            return d->description();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        // Three layers, each over the one before: Qt's state, the button's own, then the
        // description. A described checked value therefore replaces the button's isChecked().
        QAccessible::State s = QAccessibleWidget::state();
        const Description* d = desc();
        if (auto* button = qobject_cast<QAbstractButton*>(widget())) {
            s.pressed = button->isDown();
            // A button described as selectable (a row of a list) is no toggle, even
            // when it keeps its selected state as its checked one.
            if (button->isCheckable() && !(d && d->selected)) {
                s.checkable = true;
                s.checked = button->isChecked();
            }
        }
        if (!d)
            return s;
        if (d->checked) {
            s.checkable = true;
            s.checked = d->checked();
        }
        if (d->selected) {
            s.selectable = true;
            s.selected = d->selected();
        }
        if (d->busy)
            s.busy = d->busy();
        // Elements described as hidden are also left out of their parent's children; this covers a
        // client that reaches one by another way.
        if (d->hidden)
            s.invisible = true;
        if (d->modal)
            s.modal = true;
        return s;
    }

    QRect rect() const override
    {
        const Description* d = desc();
        if (!d || !d->rect)
            return QAccessibleWidget::rect();
        // The described rectangle is in the widget's own coordinates and may be smaller than the
        // widget.
        const QRect r = d->rect();
        return QRect(widget()->mapToGlobal(r.topLeft()), r.size());
    }

    // Child widgets are counted first, painted items after them; child() and indexOfChild() must
    // keep the same order.
    int childCount() const override { return int(widgets().size() + items().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> list = widgets();
        if (index < 0)
            return nullptr;
        if (index < list.size())
            return QAccessible::queryAccessibleInterface(list[index]);
        // With two widgets and three items, index 3 is item 1, and index 5 is past the end and
        // gives null.
        const int item = index - int(list.size());
        return item < items().size() ? itemInterface(item) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        // An item of another widget has another parent interface and gets -1, even if its index
        // would fit here.
        if (auto* painted = dynamic_cast<const PaintedItem*>(child))
            return painted->parent() == this ? int(widgets().size()) + painted->index() : -1;
        auto* w = qobject_cast<QWidget*>(child->object());
        return w ? int(widgets().indexOf(w)) : -1;
    }

    QAccessibleInterface* focusChild() const override
    {
        // A painted row cannot hold Qt's focus itself, so the focused row is looked for first;
        // otherwise Qt's search among the child widgets decides.
        const QList<Item> list = items();
        for (int i = 0; i < list.size(); ++i)
            if (list[i].focused && widget()->hasFocus())
                return itemInterface(i);
        return QAccessibleWidget::focusChild();
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (pressable()) {
            names << pressAction();
            const Description* d = desc();
            // An item of a list is picked, not toggled, though it reads as checked.
            if (((d && d->checked) || state().checkable) && role() != QAccessible::ListItem)
                names << toggleAction();
        }
        // The inherited actions follow ours, without repeating a name already listed.
        for (const QString& name : QAccessibleWidget::actionNames())
            if (!names.contains(name))
                names << name;
        return names;
    }

    void doAction(const QString& name) override
    {
        // Press and toggle do the same thing. A described press replaces the button's click(), so
        // such a function must do all that the click should do.
        if ((name == pressAction() || name == toggleAction()) && pressable()) {
            const Description* d = desc();
            if (d && d->press)
                d->press();
            else if (auto* button = qobject_cast<QAbstractButton*>(widget()))
                button->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        const Description* d = desc();
        // A toggle's value is its state in words: as a number interface it would read 0
        // and offer Increase and Decrease. A pop-up button's value is its option, told as
        // text: there is no number to step.
        if (type == QAccessible::ValueInterface && d && d->value && !d->checked &&
            roleFor(widget()) != QAccessible::ComboBox)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The value is a text ("Включена"); assistive technology reads it from the
    // value text, the numeric range stays empty.
    QVariant currentValue() const override
    {
        const Description* d = desc();
        return d && d->value ? QVariant(d->value()) : QVariant();
    }
    // The value is a text without a range, so a request to set it is ignored.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return {}; }
    QVariant minimumValue() const override { return {}; }
    QVariant minimumStepSize() const override { return {}; }

private:
    const Description* desc() const { return descriptionOf(widget()); }

    // Any button can be pressed, described or not; other widgets need a press function.
    bool pressable() const
    {
        const Description* d = desc();
        return (d && d->press) || qobject_cast<QAbstractButton*>(widget());
    }

    // A combined element speaks for everything inside it, so its child widgets are not offered one
    // by one; a reader would otherwise meet the same texts twice.
    QList<QWidget*> widgets() const
    {
        const Description* d = desc();
        if (d && (d->combined || d->hidden))
            return {};
        return elementChildren(widget());
    }

    // Unlike the child widgets, painted items stay available when the element is combined.
    QList<Item> items() const
    {
        const Description* d = desc();
        return d && !d->hidden ? itemsOf(widget()) : QList<Item>{};
    }

    QAccessibleInterface* itemInterface(int index) const
    {
        Holder* holder = holderOf(widget());
        if (!holder)
            return nullptr;
        // One interface per index, made on first request and found again by its id. A new one for
        // each call would show the client a different object for the same row and pile up
        // interfaces.
        const auto found = holder->itemIds.constFind(index);
        if (found != holder->itemIds.constEnd())
            return QAccessible::accessibleInterface(*found);
        auto* item = new PaintedItem(widget(), index);
        holder->itemIds.insert(index, QAccessible::registerAccessibleInterface(item));
        return item;
    }

    // The visible texts inside, in order, for one combined element.
    QString combinedText() const
    {
        QStringList parts;
        // A child with a text of its own adds that text and is not entered, so its inner labels
        // are not repeated. A child without one is searched in turn: a bare container with the
        // labels A and B adds "A, B".
        const std::function<void(QWidget*)> walk = [&](QWidget* w) {
            for (QWidget* child : elementChildren(w)) {
                // Visibility is judged relative to this widget, so the texts are found even while
                // the window itself is not showing.
                if (!child->isVisibleTo(widget()))
                    continue;
                const QString text = readText(child);
                if (!text.trimmed().isEmpty())
                    parts << text;
                else
                    walk(child);
            }
        };
        walk(widget());
        for (const Item& item : itemsOf(widget()))
            if (!item.name.isEmpty())
                parts << item.name;
        return parts.join(QStringLiteral(", "));
    }
};

// Qt's own interface for a scroll area counts only the scroll bars showing and answers
// an index past that count with whatever lies beyond its list. A reader counts the
// children, walks the first one (the whole screen, many calls), then asks for the next:
// when the bar went in between, that answer crashed the client. Ours lists every child,
// a hidden bar read as invisible, so an index a reader was given stays good.
bool plainScrollArea(const QString& className)
{
    return className == QLatin1String("QScrollArea") || className == QLatin1String("QAbstractScrollArea");
}

// Qt asks with the widget's class name and then with those of its base classes. Answering to
// "QWidget" thus catches custom widgets that no factory knew by a more exact name, while null
// leaves a class such as QLabel to Qt's own interface, unless it was described.
QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (holderOf(widget) || className == QLatin1String("QWidget") || plainScrollArea(className))
        return new DescribedWidget(widget);
    return nullptr;
}

// A local static is made on first use, so the observer can be set or read at any point of the
// start-up.
std::function<void(const QAccessibleEvent&)>& observer()
{
    static std::function<void(const QAccessibleEvent&)> instance;
    return instance;
}

void post(QWidget* widget, QAccessible::Event type)
{
    if (!widget)
        return;
    QAccessibleEvent event(widget, type);
    send(event);
}

} // namespace

// The observer hears each event even when no assistive technology is active. An event of type
// StateChanged must really be a QAccessibleStateChangeEvent, because the cast below relies on the
// type alone.
void send(QAccessibleEvent& event)
{
    if (observer())
        observer()(event);
    QAccessible::updateAccessibility(&event);
    if (event.type() == QAccessible::StateChanged)
        AtSpiStates::forward(static_cast<QAccessibleStateChangeEvent&>(event));
}

// An observer counts as a listener too, so code that skips its events when nobody listens still
// sends them to it.
bool listening()
{
    return QAccessible::isActive() || observer();
}

// May be called often, as describe() does; the factory is registered once. It does not replace
// interfaces Qt has already made: describe() does that for its own widget.
void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(factory);
    FocusFirst::install();
}

// There is one observer: a new one takes the place of the last, and an empty function removes it.
void observe(std::function<void(const QAccessibleEvent&)> f)
{
    observer() = std::move(f);
}

// Replaces the whole description, so a field left unset is lost even if an earlier call gave it.
// The Holder has to be in place before the interface is asked for, since the factory recognises a
// described widget by it.
void describe(QWidget* widget, Description description)
{
    install();
    Holder* holder = holderOf(widget);
    if (!holder)
        holder = new Holder(widget);
    holder->description = std::move(description);
    // An interface Qt made for the widget before it was described gives way to ours.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (iface && !dynamic_cast<DescribedWidget*>(iface)) {
        // Qt caches interfaces by object. The old one must be deleted first, or the query that
        // follows would return it again instead of asking the factory.
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
        QAccessible::queryAccessibleInterface(widget);
    }
}

// The pointer leads into the widget's Holder: a later describe() changes what it points to, and it
// is gone with the widget.
const Description* descriptionOf(const QWidget* widget)
{
    const Holder* holder = holderOf(widget);
    return holder ? &holder->description : nullptr;
}

// Leaves a description with nothing but the hidden mark, so a name or role described earlier is
// dropped.
void hide(QWidget* widget)
{
    Description d;
    d.hidden = true;
    describe(widget, d);
}

bool isHidden(const QWidget* widget)
{
    const Description* d = descriptionOf(widget);
    return d && d->hidden;
}

void nameChanged(QWidget* widget)
{
    post(widget, QAccessible::NameChanged);
}

void valueChanged(QWidget* widget)
{
    // Without a described value there is nothing to report and no event goes out. The new value is
    // read here, so the caller must have changed it already.
    const Description* d = descriptionOf(widget);
    if (!widget || !d || !d->value)
        return;
    QAccessibleValueChangeEvent event(widget, d->value());
    send(event);
}

// The argument marks the flags that changed, not their new values; a client reads those from
// state().
void stateChanged(QWidget* widget, QAccessible::State changed)
{
    if (!widget)
        return;
    QAccessibleStateChangeEvent event(widget, changed);
    send(event);
}

void itemStateChanged(QWidget* widget, int index, QAccessible::State changed)
{
    if (!widget || index < 0)
        return;
    QAccessibleStateChangeEvent event(widget, changed);
    // The event carries the child's index, not the item's: with two element children, item 1 is
    // child 3.
    event.setChild(int(elementChildren(widget).size()) + index);
    send(event);
}

// Call it after the rows have changed. Interfaces already handed out stay and read the new rows by
// their index.
void itemsChanged(QWidget* widget)
{
    post(widget, QAccessible::ObjectReorder);
}

void itemFocused(QWidget* widget, int index)
{
    if (!widget || index < 0)
        return;
    QAccessibleEvent event(widget, QAccessible::Focus);
    event.setChild(int(elementChildren(widget).size()) + index);
    send(event);
}

// What a reader would say for the widget: the described name, the combined text, its own text, and
// failing these the names of its painted items. combinedText() calls this for each child, so a
// combined element inside another is read through its own interface, one level further down.
QString readText(QWidget* widget)
{
    if (!widget || isHidden(widget))
        return {};
    const Description* d = descriptionOf(widget);
    if (d && d->name)
        return d->name();
    if (d && d->combined)
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    const QString own = ownText(widget);
    if (!own.isEmpty())
        return own;
    QStringList parts;
    for (const Item& item : itemsOf(widget))
        if (!item.name.isEmpty())
            parts << item.name;
    return parts.join(QStringLiteral(", "));
}

} // namespace Accessibility
