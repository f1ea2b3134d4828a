/*
 * Carries process signals into the event loop: onSignal() writes the signal number to a pipe, the
 * notifier wakes, and drain() emits received() for each byte. The pipe belongs to the process, so
 * a later QuitSignals reuses it.
 */
#include "quitsignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr std::array handled{SIGTERM, SIGINT, SIGHUP};
int wakeFds[2] = {-1, -1};

void onSignal(int signal)
{
    // The interrupted code may be about to read errno, which write() can change.
    const int saved = errno;
    const char byte = char(signal);
    // Only async-signal-safe calls here: one byte into the pipe.
    [[maybe_unused]] const ssize_t written = ::write(wakeFds[1], &byte, 1);
    errno = saved;
}
} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent)
{
    // Non-blocking ends keep a full pipe from hanging the handler and let drain() stop at an empty
    // one.
    if (wakeFds[0] < 0 && ::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::drain);
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Handled once; a second signal meets the default action and ends the process.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signal : handled)
        ::sigaction(signal, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    // Runs before the notifier is deleted, so no signal lands in an unwatched pipe.
    for (int signal : handled)
        ::signal(signal, SIG_DFL);
}

void QuitSignals::drain()
{
    char bytes[16];
    ssize_t got;
    while ((got = ::read(wakeFds[0], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < got; ++i)
            Q_EMIT received(int(static_cast<unsigned char>(bytes[i])));
}
