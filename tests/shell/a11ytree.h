/*
 * Walks Qt's accessible interfaces from a root widget and flattens them into a list, depth first,
 * with parents before their children. tree() starts the walk and collect() recurses. condensed()
 * and find() then work on that finished list, so after the window changes tree() has to be called
 * again for them to see it.
 */
#pragma once
// The accessibility tree of a window as a screen reader lists it, through Qt's
// interfaces in process: each element with its role, name, value, states and actions.

#include <QAccessible>
#include <QList>
#include <QStringList>
#include <QWidget>

namespace {

// One element as a screen reader lists it.
struct Element
{
    QAccessible::Role role;
    QString name, value, description;
    QAccessible::State state;
    QStringList actions;
    // Not owned, and null for an element that no QObject backs; it dangles once the object is
    // deleted.
    QObject* object;
    int depth;
};

QString roleName(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::CheckBox:
        return QStringLiteral("toggle");
    case QAccessible::Button:
        return QStringLiteral("button");
    case QAccessible::PageTab:
        return QStringLiteral("tab");
    case QAccessible::PageTabList:
        return QStringLiteral("tab list");
    case QAccessible::StaticText:
        return QStringLiteral("text");
    case QAccessible::Graphic:
        return QStringLiteral("image");
    case QAccessible::Grouping:
        return QStringLiteral("group");
    case QAccessible::Dialog:
        return QStringLiteral("dialog");
    case QAccessible::Heading:
        return QStringLiteral("heading");
    case QAccessible::ComboBox:
        return QStringLiteral("pop-up");
    case QAccessible::List:
        return QStringLiteral("list");
    case QAccessible::ListItem:
        return QStringLiteral("list item");
    case QAccessible::RadioButton:
        return QStringLiteral("radio");
    case QAccessible::EditableText:
        return QStringLiteral("field");
    default:
        // A role without a word here still shows up by its number: QAccessible::Slider, 0x33,
        // gives "role 51".
        return QStringLiteral("role %1").arg(int(role));
    }
}

void collect(QAccessibleInterface* iface, int depth, QList<Element>& out)
{
    // Returning here drops the whole subtree, so nothing below an invisible element is listed. The
    // null test also covers what child() may return in the loop below.
    if (!iface || !iface->isValid() || iface->state().invisible)
        return;
    QStringList actions;
    if (auto* a = iface->actionInterface())
        actions = a->actionNames();
    // The values follow the field order of Element; name, value and description are all strings,
    // so a swap would still compile.
    out.append({iface->role(), iface->text(QAccessible::Name), iface->text(QAccessible::Value),
                iface->text(QAccessible::Description), iface->state(), actions, iface->object(), depth});
    for (int i = 0; i < iface->childCount(); ++i)
        collect(iface->child(i), depth + 1, out);
}

QList<Element> tree(QWidget* root)
{
    QList<Element> out;
    collect(QAccessible::queryAccessibleInterface(root), 0, out);
    return out;
}

// The elements a reader stops at: everything with a name, a value or an action other
// than taking the focus; containers without a name are left out.
QStringList condensed(const QList<Element>& elements)
{
    QStringList lines;
    for (const Element& e : elements) {
        const bool acts = e.actions.contains(QAccessibleActionInterface::pressAction());
        // A name of spaces alone counts as none, while a value of spaces keeps the element.
        if (e.name.trimmed().isEmpty() && e.value.isEmpty() && !acts)
            continue;
        // A checked, focusable check box named Sound with no value or description ends up as:
        // toggle "Sound" [checked focusable].
        QString line = roleName(e.role) + QStringLiteral(" \"") + e.name + QLatin1Char('"');
        if (!e.value.isEmpty())
            line += QStringLiteral(" value=\"") + e.value + QLatin1Char('"');
        if (!e.description.isEmpty() && e.description != e.value)
            line += QStringLiteral(" (") + e.description + QLatin1Char(')');
        QStringList states;
        // An element that can't be checked gets neither word, so a plain button doesn't read as
        // unchecked.
        if (e.state.checkable)
            states << (e.state.checked ? QStringLiteral("checked") : QStringLiteral("unchecked"));
        if (e.state.selected)
            states << QStringLiteral("selected");
        if (e.state.busy)
            states << QStringLiteral("busy");
        if (e.state.focusable)
            states << QStringLiteral("focusable");
        if (!states.isEmpty())
            line += QStringLiteral(" [") + states.join(QLatin1Char(' ')) + QLatin1Char(']');
        lines << line;
    }
    return lines;
}

// Returns the first exact match in tree order. The pointer leads into `elements`, so keep that
// list alive and unchanged while using it; the result of tree() passed in directly is gone after
// the statement.
const Element* find(const QList<Element>& elements, QAccessible::Role role, const QString& name)
{
    for (const Element& e : elements)
        if (e.role == role && e.name == name)
            return &e;
    return nullptr;
}

} // namespace
