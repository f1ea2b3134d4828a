/*
 * Forks a child that gives up root, listens on a loopback port and reports over a pipe in two
 * fixed-size messages: first the port, later the byte total. The constructor blocks until the port
 * arrives; bytesReceived() reads the total once, reaps the child and keeps the answer for later
 * calls. A child that exits early closes the pipe, which ends the parent's read instead of leaving
 * it waiting.
 */
#include "otheruserlistener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t nobody = 65534;

// One read may return fewer bytes than asked, so it loops; end of file before `size` bytes counts
// as failure.
bool readAll(int fd, void* into, size_t size)
{
    auto* at = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t n = ::read(fd, at, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        size -= size_t(n);
    }
    return true;
}

// The child: only system calls from here on, then _exit.
[[noreturn]] void listenAsNobody(int report, int connections)
{
    // The socket's owner is whoever makes it: become nobody first.
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
        ::_exit(2);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so bind picks a free one and getsockname reads it back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        ::_exit(3);
    const quint16 port = ntohs(address.sin_port);
    if (::write(report, &port, sizeof port) != ssize_t(sizeof port))
        ::_exit(4);
    qint64 received = 0;
    for (int i = 0; i < connections && received >= 0; ++i) {
        const int peer = ::accept(fd, nullptr, nullptr);
        if (peer < 0) {
            received = -1;
            break;
        }
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(peer, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            // A read error ends the connection like a hang-up, and the bytes counted so far stay.
            if (n <= 0)
                break;
            received += n;
        }
        ::close(peer);
    }
    (void)!::write(report, &received, sizeof received);
    ::_exit(0);
}

} // namespace

OtherUserListener::OtherUserListener(int connections)
{
    if (::geteuid() != 0)
        return;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return;
    m_child = ::fork();
    if (m_child == 0) {
        ::close(fds[0]);
        listenAsNobody(fds[1], connections);
    }
    ::close(fds[1]);
    m_pipe = fds[0];
    quint16 port = 0;
    if (m_child > 0 && readAll(m_pipe, &port, sizeof port))
        m_port = port;
}

qint64 OtherUserListener::bytesReceived()
{
    if (m_received != -2 || m_child <= 0)
        return m_received;
    qint64 received = -1;
    if (!readAll(m_pipe, &received, sizeof received))
        received = -1;
    ::waitpid(m_child, nullptr, 0);
    // Once reaped, the pid may be reused, so the destructor must not signal it.
    m_child = -1;
    m_received = received;
    return m_received;
}

OtherUserListener::~OtherUserListener()
{
    // The child may still be blocked in accept, so it is killed before the wait.
    if (m_child > 0) {
        ::kill(m_child, SIGKILL);
        ::waitpid(m_child, nullptr, 0);
    }
    if (m_pipe >= 0)
        ::close(m_pipe);
}
