#pragma once
// Return and Enter press a focused button of ours, as Space does.
#include <QAbstractButton>
#include <QKeyEvent>

inline bool quibReturnPress(QAbstractButton* button, QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        button->click();
        return true;
    }
    return false;
}
