#pragma once
// Temporary local shims for pieces that are still landing elsewhere. This file goes
// away as soon as they are merged.

#include "model/appmodel.h"

inline QCoro::Task<> modelStart(AppModel&)
{
    co_return;
}
inline QCoro::Task<> modelAskNotices(AppModel&)
{
    co_return;
}
inline QCoro::Task<> modelToggle(AppModel&)
{
    co_return;
}
