/*
 * Runs the refresh loop as a detached coroutine that asks for the list, stores a readable reply
 * and sleeps. Each loop carries the generation it was started with; stop() moves the generation
 * on, so an older loop finds itself stale after its next wait and returns. The poll object may die
 * during a wait, hence the checks of the guarded pointer after the request and at the top of each
 * round.
 */
#include "ownpoll.h"

#include "core/core.h"
#include "ownstore.h"

#include <QCoroSignal>
#include <QTimer>

#include <memory>

namespace {

// One pause of the loop: over when the sleeper wakes it or when the loop is cancelled.
class PollPause final : public QObject
{
    Q_OBJECT
public:
    bool isOver() const { return m_over; }
    void end()
    {
        if (m_over)
            return;
        m_over = true;
        Q_EMIT over();
    }

Q_SIGNALS:
    void over();

private:
    bool m_over = false;
};

OwnPoll::Sleeper realSleeper()
{
    return [](std::chrono::milliseconds duration, QObject* context, std::function<void()> wake) {
        QTimer::singleShot(duration, Qt::PreciseTimer, context, std::move(wake));
    };
}

// The reply's list, or none when the body does not read as the reply record.
std::optional<QList<OwnServer>> serversOf(const QByteArray& body)
{
    try {
        return decodeJson<OwnBody>(body).servers;
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

} // namespace

OwnPoll::OwnPoll(Core& core, Period period, QObject* parent)
    : QObject(parent), m_core(core), m_period(std::move(period)), m_sleeper(realSleeper())
{
}

OwnPoll::~OwnPoll()
{
    stop();
}

void OwnPoll::restart()
{
    stop();
    m_running = true;
    auto task = loop(QPointer<OwnPoll>(this), m_generation);
    Q_UNUSED(task);
}

void OwnPoll::stop()
{
    if (!m_running)
        return;
    m_running = false;
    // The state changes before the signal goes out, so a loop woken by it already sees that it is
    // no longer current.
    ++m_generation;
    Q_EMIT cancelled();
}

QCoro::Task<> OwnPoll::loop(QPointer<OwnPoll> self, quint64 generation)
{
    Core* core = &self->m_core;
    for (;;) {
        if (!self || !self->current(generation))
            co_return;
        const std::optional<QByteArray> body = co_await core->data(Endpoints::own);
        if (!self)
            co_return;
        if (!self->current(generation)) {
            Q_EMIT self->replyDropped();
            co_return;
        }
        if (body) {
            if (auto servers = serversOf(*body))
                OwnStore::shared().setServers(std::move(*servers));
        }

        const auto pause = std::make_unique<PollPause>();
        QObject::connect(self, &OwnPoll::cancelled, pause.get(), &PollPause::end);
        QObject::connect(self, &QObject::destroyed, pause.get(), &PollPause::end);
        QPointer<PollPause> guard(pause.get());
        // The period is asked after the store was updated, so it reflects the reply just received.
        // The guard makes a wake that comes after the pause is gone harmless.
        self->m_sleeper(self->m_period(), pause.get(), [guard] {
            if (guard)
                guard->end();
        });
        // A sleeper may wake at once, inside its own call; waiting for a signal already sent would
        // never end.
        if (!pause->isOver())
            co_await qCoro(pause.get(), &PollPause::over);
    }
}

#include "ownpoll.moc"
