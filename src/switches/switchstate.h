#pragma once
// What every power-control style draws, rebuilt by its owner on every model change.
// Styles only read it and call action when triggered.
#include <QColor>
#include <functional>

struct SwitchState
{
    bool on = false;
    bool pending = false;
    QColor accent;
    std::function<void()> action;
};
