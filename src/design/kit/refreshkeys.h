#pragma once
// The desktop's refresh commands, F5 and Ctrl+R, on a screen: each press runs `refresh`.
// By default they work while the focus is inside `screen`; a tab's root screen may take
// them for its whole window while it shows (Qt::WindowShortcut).

#include <Qt>

#include <functional>

class QWidget;

namespace RefreshKeys {
void add(QWidget* screen, std::function<void()> refresh,
         Qt::ShortcutContext context = Qt::WidgetWithChildrenShortcut);
} // namespace RefreshKeys
