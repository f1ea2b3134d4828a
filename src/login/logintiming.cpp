/*
 * Supplies the login screens' timing: loginPause() suspends its caller on a ScopedWait, and real()
 * leaves the clock unset, so now() reads the system's.
 */
#include "logintiming.h"

#include <QCoroSignal>

#include <memory>

LoginTiming LoginTiming::real()
{
    return LoginTiming{{}, ScopedWait::realSleeper()};
}

QCoro::Task<> loginPause(LoginTiming timing, const QObject* scope, std::chrono::milliseconds duration)
{
    const auto pause = std::make_unique<ScopedWait>(scope);
    pause->start(timing.sleeper ? timing.sleeper : ScopedWait::realSleeper(), duration);
    // A signal sent during start() would be missed here, and the await could then last forever.
    if (!pause->isOver())
        co_await qCoro(pause.get(), &ScopedWait::over);
}
