#pragma once
// How our widgets meet assistive technology. Most of them paint themselves, so Qt
// cannot tell what they are: a widget is described once, here, with its role, name,
// value, traits and action, and one interface factory answers for every described
// widget. Plain container widgets and scroll areas get the same interface, which leaves
// out children described as hidden, so decorations never reach a screen reader, and
// keeps a child's index while it hides and shows.
//
// Rows a widget paints itself (no child widgets) are items: elements of their own,
// with a name, traits, a rectangle and a press action.
#include <QAccessible>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace Accessibility {

// One element a widget draws itself.
struct Item
{
    QAccessible::Role role = QAccessible::StaticText;
    QString name;
    bool selected = false;
    bool focused = false;
    QRect rect; // in the widget's coordinates
    // Set: a choice that is checked or not (the current option of a list).
    std::optional<bool> checked;
    bool operator==(const Item&) const = default;
};

struct Description
{
    // NoRole keeps the role Qt gives the widget's class.
    QAccessible::Role role = QAccessible::NoRole;
    std::function<QString()> name;
    std::function<QString()> value;
    std::function<QString()> description;
    // Set: the element is a toggle with this checked state.
    std::function<bool()> checked;
    std::function<bool()> selected;
    std::function<bool()> busy;
    // The default action; also what "toggle" does for a toggle.
    std::function<void()> press;
    // Where the element is, in the widget's coordinates; the whole widget when unset.
    std::function<QRect()> rect;
    // Never shown to assistive technology (the widget and everything in it).
    bool hidden = false;
    // Holds the keyboard and the reader until it goes (a dialog or a card over the screen).
    bool modal = false;
    // One element: its children are not elements of their own; without a name of its
    // own it reads its visible children's texts, in order, joined by ", ".
    bool combined = false;
    // Painted items, in reading order, after any child widgets.
    std::function<QList<Item>()> items;
    std::function<void(int)> pressItem;
};

// An element a widget stands for with no widget of its own (a row it paints, a row of a
// list not built now): a leaf under the widget, read from the Item that item() gives.
class LeafItem : public QAccessibleInterface
{
public:
    explicit LeafItem(QWidget* owner);

    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return item().role; }

protected:
    virtual Item item() const = 0;
    QWidget* owner() const;
    // The item's checked state, when it has one, on top of `s`.
    static QAccessible::State withChecked(QAccessible::State s, const Item& item);

private:
    QPointer<QWidget> m_owner;
};

// Gives the widget its description (replacing an earlier one).
void describe(QWidget* widget, Description description);
// The widget's description, or null.
const Description* descriptionOf(const QWidget* widget);
// A decoration: hidden from assistive technology.
void hide(QWidget* widget);
bool isHidden(const QWidget* widget);

// What changed in a described widget; posts the matching events while assistive
// technology listens.
void nameChanged(QWidget* widget);
void valueChanged(QWidget* widget);
void stateChanged(QWidget* widget, QAccessible::State changed);
// A state of painted item `index` changed (a tab picked: "selected").
void itemStateChanged(QWidget* widget, int index, QAccessible::State changed);
void itemsChanged(QWidget* widget);
// Keyboard focus moved to painted item `index` of the widget.
void itemFocused(QWidget* widget, int index);

// Posts an event that a widget's own interface answers for (painted rows); observers see
// it too. listening(): someone hears such events, so they are worth making.
void send(QAccessibleEvent& event);
bool listening();

// The accessible text a widget reads as (a described name first, then Qt's own
// name, then a label's text), for combined elements and tests.
QString readText(QWidget* widget);

// Installs the interface factory once; describe() does it too.
void install();

// Sees every event posted through this layer, whether or not assistive technology
// listens (Qt drops them then); for tests. An empty function stops it.
void observe(std::function<void(const QAccessibleEvent&)> observer);

} // namespace Accessibility
