#pragma once
// Takes a block off a screen that may be replaced from inside a click on one of its own
// rows: hidden and out of the layout now, deleted once the event loop is back.

#include <QWidget>

inline void retire(QWidget* block)
{
    block->hide();
    block->setParent(nullptr);
    block->deleteLater();
}
