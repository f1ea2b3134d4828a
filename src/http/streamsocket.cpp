#include "streamsocket.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// What one read takes from the system when the socket keeps any amount.
constexpr qint64 streamChunk = 64 * 1024;

// A socket address for a local path; false when the path does not fit.
bool localAddress(const QString& path, sockaddr_un& address)
{
    const QByteArray encoded = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (encoded.isEmpty() || encoded.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    return true;
}

} // namespace

StreamSocket::Begun StreamSocket::beginConnection(int family, const sockaddr* address, unsigned length)
{
    const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {-1, false, errno};
    if (::connect(fd, address, length) == 0)
        return {fd, true, 0};
    const int err = errno;
    // EAGAIN is no connection under way: a local socket's backlog is full (or, for TCP,
    // no local port is free). It fails as a refused connection does, so the caller tries again.
    if (err == EINPROGRESS)
        return {fd, false, 0};
    ::close(fd);
    return {-1, false, err};
}

StreamSocket* StreamSocket::connectTcp(const QString& host, quint16 port, QObject* parent)
{
    const QByteArray name =
        host == QLatin1String("localhost") ? QByteArrayLiteral("127.0.0.1") : host.toLatin1();
    sockaddr_in v4{};
    if (::inet_pton(AF_INET, name.constData(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        return begun(beginConnection(AF_INET, reinterpret_cast<const sockaddr*>(&v4), sizeof v4), parent);
    }
    sockaddr_in6 v6{};
    if (::inet_pton(AF_INET6, name.constData(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(port);
        return begun(beginConnection(AF_INET6, reinterpret_cast<const sockaddr*>(&v6), sizeof v6), parent);
    }
    return new StreamSocket(-1, State::closed, EHOSTUNREACH, parent);
}

StreamSocket* StreamSocket::connectLocal(const QString& path, QObject* parent)
{
    sockaddr_un address;
    if (!localAddress(path, address))
        return new StreamSocket(-1, State::closed, ENAMETOOLONG, parent);
    return begun(beginConnection(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), sizeof address),
                 parent);
}

StreamSocket* StreamSocket::begun(const Begun& start, QObject* parent)
{
    if (start.fd < 0)
        return new StreamSocket(-1, State::closed, start.error, parent);
    auto* socket = new StreamSocket(start.fd, start.made ? State::connected : State::connecting, 0, parent);
    // Made at once: said on the next turn, once the caller is listening.
    if (start.made)
        QTimer::singleShot(0, socket, [socket] {
            if (socket->m_state == State::connected)
                Q_EMIT socket->connected();
        });
    return socket;
}

StreamSocket::StreamSocket(int descriptor, QObject* parent)
    : StreamSocket(descriptor, State::connected, 0, parent)
{
}

StreamSocket::StreamSocket(int descriptor, State state, int error, QObject* parent)
    : QObject(parent), m_fd(descriptor), m_state(state), m_error(error)
{
    if (m_state == State::closed) {
        // Failed before it began: said on the next turn, once the caller is listening.
        QTimer::singleShot(0, this, [this] {
            if (m_error != 0)
                Q_EMIT closed();
        });
        return;
    }
    m_readNotifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, this);
    m_writeNotifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Write, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &StreamSocket::onReadable);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &StreamSocket::onWritable);
    // Connecting: the first writable moment says how the connection went.
    m_readNotifier->setEnabled(m_state == State::connected);
    m_writeNotifier->setEnabled(m_state == State::connecting);
}

StreamSocket::~StreamSocket()
{
    close();
}

void StreamSocket::close()
{
    // Silent from now on, also for a failure still to be reported.
    m_error = 0;
    delete m_readNotifier;
    delete m_writeNotifier;
    m_readNotifier = m_writeNotifier = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_state = State::closed;
    m_out.clear();
    m_sent = 0;
    m_in.clear();
}

void StreamSocket::fail(int error)
{
    if (m_state == State::closed)
        return;
    // What arrived before stays readable.
    QByteArray kept = std::move(m_in);
    close();
    m_in = std::move(kept);
    m_error = error;
    Q_EMIT closed();
}

void StreamSocket::write(const QByteArray& bytes)
{
    if (m_state == State::closed || bytes.isEmpty())
        return;
    const bool waiting = bytesToWrite() > 0;
    m_out += bytes;
    // Bytes already waiting go out as the system takes them, a slice per turn.
    if (m_state == State::connected && !waiting)
        flush();
}

void StreamSocket::flush()
{
    // One slice per turn of the event loop, as reading does: a large write leaves the
    // thread free between slices, and whatever the peer says meanwhile is seen while the
    // rest still waits here.
    qint64 slice = std::min<qint64>(bytesToWrite(), writeSlice);
    while (m_state == State::connected && slice > 0) {
        const ssize_t n = ::send(m_fd, m_out.constData() + m_sent, size_t(slice), MSG_NOSIGNAL);
        ++m_sendCalls;
        if (n > 0) {
            m_sent += n;
            slice -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break; // full: resumes when the system has room again
        fail(errno);
        return;
    }
    if (m_state != State::connected)
        return;
    if (bytesToWrite() > 0) {
        m_writeNotifier->setEnabled(true);
        return;
    }
    m_out.clear();
    m_sent = 0;
    m_writeNotifier->setEnabled(false);
}

void StreamSocket::onWritable()
{
    if (m_state == State::connecting) {
        int err = 0;
        socklen_t length = sizeof err;
        if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &length) != 0)
            err = errno;
        if (err != 0) {
            fail(err);
            return;
        }
        m_state = State::connected;
        m_writeNotifier->setEnabled(false);
        m_readNotifier->setEnabled(true);
        Q_EMIT connected();
    }
    flush();
}

void StreamSocket::onReadable()
{
    if (m_state != State::connected)
        return;
    const qint64 room = m_readLimit > 0 ? m_readLimit - m_in.size() : streamChunk;
    if (room <= 0) {
        // Full: the rest waits in the system until some is read.
        m_readNotifier->setEnabled(false);
        return;
    }
    // As much as has come (one byte when nothing has: the hang-up reads as none), so a
    // short answer does not hold a buffer of the largest read.
    int pending = 0;
    if (::ioctl(m_fd, FIONREAD, &pending) != 0 || pending <= 0)
        pending = 1;
    const qint64 want = std::min<qint64>(room, pending);
    const qsizetype before = m_in.size();
    m_in.resize(before + want);
    const ssize_t n = ::recv(m_fd, m_in.data() + before, size_t(want), 0);
    const int err = errno;
    m_in.resize(before + std::max<qsizetype>(n, 0));
    if (n > 0) {
        Q_EMIT readyRead();
        return;
    }
    if (n < 0 && (err == EAGAIN || err == EWOULDBLOCK || err == EINTR))
        return;
    fail(n == 0 ? 0 : err);
}

void StreamSocket::readWaiting()
{
    if (m_readNotifier && m_readNotifier->isEnabled())
        onReadable();
}

void StreamSocket::resumeReading()
{
    if (m_readNotifier && m_state == State::connected && (m_readLimit <= 0 || m_in.size() < m_readLimit))
        m_readNotifier->setEnabled(true);
}

QByteArray StreamSocket::read(qint64 maxBytes)
{
    const qsizetype n = qsizetype(std::min<qint64>(maxBytes, m_in.size()));
    QByteArray out = m_in.left(n);
    m_in.remove(0, n);
    resumeReading();
    return out;
}

qint64 StreamSocket::read(char* into, qint64 most)
{
    const qsizetype n = qsizetype(std::clamp<qint64>(most, 0, m_in.size()));
    std::memcpy(into, m_in.constData(), size_t(n));
    m_in.remove(0, n);
    resumeReading();
    return n;
}

QByteArray StreamSocket::readLine(qint64 maxBytes)
{
    const qsizetype end = m_in.indexOf('\n');
    return read(end < 0 ? maxBytes : std::min<qint64>(maxBytes, end + 1));
}

StreamListener::StreamListener(QObject* parent) : QObject(parent) {}

StreamListener::~StreamListener()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    // The socket file goes with the listener, so none is left behind.
    removeServer(m_path);
}

bool StreamListener::listen(const QString& path)
{
    const auto refuse = [this](int err) {
        m_errorString = QString::fromLocal8Bit(std::strerror(err));
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        return false;
    };
    if (m_fd >= 0)
        return true;
    sockaddr_un address;
    if (!localAddress(path, address))
        return refuse(ENAMETOOLONG);
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return refuse(errno);
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return refuse(errno);
    // Only the user may connect (the folder is private too).
    if (::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(m_fd, SOMAXCONN) != 0) {
        const int err = errno;
        ::unlink(address.sun_path);
        return refuse(err);
    }
    m_path = path;
    m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StreamListener::newConnection);
    return true;
}

StreamSocket* StreamListener::nextPendingConnection()
{
    if (m_fd < 0)
        return nullptr;
    const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    return fd < 0 ? nullptr : new StreamSocket(fd, this);
}

void StreamListener::removeServer(const QString& path)
{
    ::unlink(QFile::encodeName(path).constData());
}
