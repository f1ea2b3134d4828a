#pragma once
// A pause tied to an object's life: it ends when its sleeper wakes it, or at once when the
// object it is tied to (a screen that went away) is destroyed. Polls, retries and the
// notices' second load wait on it.

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>

class ScopedWait final : public QObject
{
    Q_OBJECT
public:
    // Starts a wait and calls wake() once when it is over. Timers tied to `context` die
    // with it. Tests replace the sleeper so they need not sleep for real.
    using Sleeper =
        std::function<void(std::chrono::milliseconds, QObject* context, std::function<void()> wake)>;

    static Sleeper realSleeper();

    // A null scope: the wait is tied to nothing.
    explicit ScopedWait(const QObject* scope);

    // Ends the wait as well when `other` is destroyed (the owner of the waiting task).
    void alsoEndWith(const QObject* other);

    void start(const Sleeper& sleeper, std::chrono::milliseconds duration);
    bool isOver() const { return m_over; }

Q_SIGNALS:
    void over();

private:
    void end();

    bool m_over = false;
};
