#include "logintiming.h"

#include <QCoroSignal>

#include <memory>

LoginTiming LoginTiming::real()
{
    return LoginTiming{{}, NoticeWait::realSleeper()};
}

QCoro::Task<> loginPause(LoginTiming timing, const QObject* scope, std::chrono::milliseconds duration)
{
    const auto pause = std::make_unique<NoticeWait>(scope);
    pause->start(timing.sleeper ? timing.sleeper : NoticeWait::realSleeper(), duration);
    if (!pause->isOver())
        co_await qCoro(pause.get(), &NoticeWait::over);
}
