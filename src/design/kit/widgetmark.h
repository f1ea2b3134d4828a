#pragma once
// A mark is a small child object that a helper hangs on a widget to remember something
// about it (its first control, what replaces it, how it read before it was covered): it
// lives and dies with the widget, whose own class knows nothing of it.

#include <QObject>
#include <QWidget>

namespace WidgetMark {

// The widget's mark of class `Mark`, or null.
template <class Mark> Mark* find(const QWidget* widget)
{
    for (QObject* child : widget->children())
        if (auto* mark = dynamic_cast<Mark*>(child))
            return mark;
    return nullptr;
}

} // namespace WidgetMark
