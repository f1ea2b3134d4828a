#pragma once
// The refresh loop of the own-server screens: GET /api/own at once, then again after
// each pause, for as long as it runs. A good reply that differs from the store
// replaces the store's list; a failed or unreadable one changes nothing. restart()
// cancels the running loop (its pause ends, a reply still on its way is dropped) and
// polls at once.

#include "model/sleeper.h"

#include <QObject>

#include <chrono>
#include <functional>

class Core;

class OwnPoll final : public QObject
{
    Q_OBJECT
public:
    using Sleeper = ::Sleeper;
    // The pause after a poll, given the store as it stands then.
    using Period = std::function<std::chrono::milliseconds()>;

    OwnPoll(Core& core, Period period, QObject* parent = nullptr);
    ~OwnPoll() override;

    // Tests replace the sleeper so pauses pass when they say.
    void setSleeper(Sleeper sleeper) { m_sleeper = std::move(sleeper); }

    void restart();
    void stop();
    bool running() const { return m_running; }

Q_SIGNALS:
    // The loop that sent a request had been cancelled when its reply came back; the
    // reply was dropped.
    void replyDropped();
    // Ends the pause of the loop being cancelled.
    void cancelled();

private:
    static QCoro::Task<> loop(QPointer<OwnPoll> self, quint64 generation);
    bool current(quint64 generation) const { return m_running && m_generation == generation; }

    Core& m_core;
    Period m_period;
    Sleeper m_sleeper;
    quint64 m_generation = 0;
    bool m_running = false;
};
