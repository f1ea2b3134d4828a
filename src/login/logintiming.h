#pragma once
// The clock and the sleeper the login screens count and poll with. The defaults are the
// system clock and real timers; tests hand in a clock they move and a sleeper they wake.

#include "platform/scopedwait.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>

#include <chrono>
#include <functional>

struct LoginTiming
{
    std::function<QDateTime()> clock;
    ScopedWait::Sleeper sleeper;

    static LoginTiming real();
    QDateTime now() const { return clock ? clock() : QDateTime::currentDateTimeUtc(); }
};

// Waits `duration` on the timing's sleeper, or less: the wait also ends when `scope` is
// destroyed. The caller checks its own guard afterwards.
QCoro::Task<> loginPause(LoginTiming timing, const QObject* scope, std::chrono::milliseconds duration);
