/*
 * Gives a screen two shortcuts that call the same function; as children of the screen, they are
 * deleted with it.
 */
#include "refreshkeys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace RefreshKeys {
void add(QWidget* screen, std::function<void()> refresh, Qt::ShortcutContext context)
{
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}) {
        auto* shortcut = new QShortcut(keys, screen);
        shortcut->setContext(context);
        QObject::connect(shortcut, &QShortcut::activated, screen, refresh);
    }
}
} // namespace RefreshKeys
