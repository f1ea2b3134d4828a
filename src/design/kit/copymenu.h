#pragma once
// A "Копировать" context action for a text the user may need elsewhere (an address the
// desktop could not open, say): a right click or the menu key offers it, and it puts the
// text on the clipboard.

#include <QString>

#include <functional>

class QWidget;

namespace CopyMenu {
// From now on `widget` offers "Копировать" for what `text` gives at that moment.
void offer(QWidget* widget, std::function<QString()> text);
} // namespace CopyMenu
