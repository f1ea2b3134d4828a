#pragma once
// Lets a task run on to its end with nobody awaiting it: how a view starts an operation
// from a click. A QCoro task starts at once; dropping its handle leaves the coroutine to
// finish and free itself. Whatever the task touches must guard itself against going away.

#include <QCoroTask>

template <class T> void detach(QCoro::Task<T> task)
{
    Q_UNUSED(task);
}
