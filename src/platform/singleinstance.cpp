#include "singleinstance.h"

#include "http/streamsocket.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <memory>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray request = "raise\n";
const QByteArray answer = "ok\n";
// A request line is short; anything longer is not ours.
constexpr qint64 maxLine = 64;

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

} // namespace

bool SingleInstance::isPrivateFolder(const QString& path, uid_t uid, QString* why)
{
    const auto refuse = [&](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return refuse(QStringLiteral("%1: %2").arg(path, systemError(errno)));
    if (S_ISLNK(st.st_mode))
        return refuse(QStringLiteral("%1 — символьная ссылка").arg(path));
    if (!S_ISDIR(st.st_mode))
        return refuse(QStringLiteral("%1 — не папка").arg(path));
    if (st.st_uid != uid)
        return refuse(QStringLiteral("%1 принадлежит другому пользователю").arg(path));
    if ((st.st_mode & 077) != 0 || (st.st_mode & 0700) != 0700)
        return refuse(QStringLiteral("у папки %1 права %2 вместо 700")
                          .arg(path)
                          .arg(st.st_mode & 0777, 3, 8, QChar(u'0')));
    return true;
}

QString SingleInstance::runtimeFolder(QString* why)
{
    const uid_t uid = getuid();
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime, uid))
        return runtime;
    // Made private on creation; one made by someone else beforehand is refused below.
    const QString own = QDir(QDir::tempPath()).filePath(QStringLiteral("quib-%1").arg(uid));
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    if (isPrivateFolder(own, uid, why))
        return own;
    return {};
}

QString SingleInstance::defaultName(QString* why)
{
    const QString folder = runtimeFolder(why);
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("quib.sock"));
}

bool SingleInstance::peerIs(qintptr socketDescriptor, uid_t uid)
{
    if (socketDescriptor < 0)
        return false;
    struct ucred cred
    {
    };
    socklen_t size = sizeof cred;
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 ||
        size != sizeof cred)
        return false;
    return cred.uid == uid;
}

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), m_name(std::move(name)), m_owner(getuid())
{
}

SingleInstance::~SingleInstance()
{
    release();
}

void SingleInstance::release()
{
    // The socket goes first, then the lock file while it is still held, so the next run
    // finds neither.
    m_peers.clear(); // the listener's children, gone with it
    delete m_server;
    m_server = nullptr;
    if (m_lockFd >= 0) {
        ::unlink(QFile::encodeName(lockPath()).constData());
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

SingleInstance::Lock SingleInstance::takeLock()
{
    if (m_lockFd >= 0)
        return Lock::Taken;
    const QByteArray path = QFile::encodeName(lockPath());
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            m_why = QStringLiteral("файл замка %1 не открывается: %2").arg(lockPath(), systemError(errno));
            return Lock::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            if (err == EWOULDBLOCK)
                return Lock::Held;
            m_why = QStringLiteral("замок %1 не берётся: %2").arg(lockPath(), systemError(err));
            return Lock::Failed;
        }
        // A run that was just leaving may have removed the file we locked: then the lock
        // is taken on the file now at the path.
        struct stat locked
        {
        };
        struct stat current
        {
        };
        if (::fstat(fd, &locked) == 0 && ::stat(path.constData(), &current) == 0 &&
            locked.st_dev == current.st_dev && locked.st_ino == current.st_ino) {
            m_lockFd = fd;
            return Lock::Taken;
        }
        ::close(fd);
    }
    m_why = QStringLiteral("файл замка %1 всё время сменяется").arg(lockPath());
    return Lock::Failed;
}

SingleInstance::Start SingleInstance::start(int timeoutMs)
{
    m_why.clear();
    if (m_name.isEmpty()) {
        runtimeFolder(&m_why);
        m_why =
            QStringLiteral("нет личной папки для замка (%1); запуск без проверки второй копии").arg(m_why);
        return Start::Running;
    }
    if (takeLock() != Lock::Held) {
        listen();
        return Start::Running;
    }
    if (handOff(timeoutMs))
        return Start::Raised;
    // The run holding the lock may have just left.
    const QString unanswered = m_why;
    if (takeLock() == Lock::Taken) {
        m_why.clear();
        listen();
        return Start::Running;
    }
    m_why = unanswered;
    return Start::Unanswered;
}

bool SingleInstance::handOff(int timeoutMs)
{
    std::unique_ptr<StreamSocket> socket;
    QEventLoop loop;
    bool answered = false;
    bool foreign = false;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The running client may be between taking its lock and opening its socket.
    QTimer retry;
    retry.setSingleShot(true);
    retry.setInterval(50);
    const auto attempt = [&] {
        socket.reset(StreamSocket::connectLocal(m_name));
        StreamSocket* s = socket.get();
        connect(s, &StreamSocket::connected, &loop, [&, s] {
            if (!peerIs(s->descriptor(), m_owner)) {
                foreign = true;
                loop.quit();
                return;
            }
            s->write(request);
        });
        connect(s, &StreamSocket::readyRead, &loop, [&, s] {
            if (!s->canReadLine())
                return;
            answered = s->readLine(maxLine) == answer;
            loop.quit();
        });
        // No socket yet, a full backlog (the system refuses the connection then) or a
        // running client too busy to take this one: tried again until the time is up.
        connect(s, &StreamSocket::closed, &loop, [&, s] {
            if (timer.isActive() && !answered && !foreign && !s->canReadLine())
                retry.start();
            else
                loop.quit();
        });
    };
    connect(&retry, &QTimer::timeout, &loop, attempt);
    timer.start(timeoutMs);
    attempt();
    loop.exec();
    // The answer and the hang-up can arrive together.
    if (!answered && !foreign && socket->canReadLine())
        answered = socket->readLine(maxLine) == answer;
    socket->close();
    if (foreign)
        m_why = QStringLiteral("на сокете %1 отвечает процесс другого пользователя").arg(m_name);
    else if (!answered)
        m_why = QStringLiteral("QUIB уже запущен, но не ответил на просьбу показать окно (%1)").arg(m_name);
    return answered;
}

bool SingleInstance::listen()
{
    if (m_server)
        return true;
    const Lock lock = takeLock();
    if (lock == Lock::Held)
        return false;
    // The lock is ours, so a socket there is left over from an earlier run. Without a lock
    // (a folder where none can be made) a socket in the way is left alone.
    if (lock == Lock::Taken)
        StreamListener::removeServer(m_name);
    auto* server = new StreamListener(this);
    if (!server->listen(m_name)) {
        // Still the running client, only one that later launches cannot reach.
        m_why = QStringLiteral("сокет %1 не открыт: %2").arg(m_name, server->errorString());
        delete server;
        return true;
    }
    m_server = server;
    // The listener keeps signalling while connections wait, so what is left over from one
    // turn is taken on the next.
    connect(m_server, &StreamListener::newConnection, this, &SingleInstance::acceptPending);
    return true;
}

int SingleInstance::acceptPending()
{
    int accepted = 0;
    while (m_server && accepted < acceptsPerTurn) {
        StreamSocket* socket = m_server->nextPendingConnection();
        if (!socket)
            break;
        ++accepted;
        if (!peerIs(socket->descriptor(), m_owner)) {
            socket->close();
            socket->deleteLater();
            continue;
        }
        m_peers.append(socket);
        connect(socket, &StreamSocket::closed, this, [this, socket] { drop(socket); });
        // A peer that never finishes its line is dropped.
        QTimer::singleShot(m_peerIdleMs, socket, [this, socket] { drop(socket); });
        connect(socket, &StreamSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > maxLine)
                    drop(socket);
                return;
            }
            if (socket->readLine(maxLine) == request) {
                socket->write(answer);
                Q_EMIT raiseRequested();
            }
            drop(socket);
        });
        // A peer that sent its line before it was accepted is answered now, and one that
        // has already hung up goes now: neither holds a place.
        socket->readWaiting();
        if (m_peers.size() > maxPeers) {
            // The oldest is heard once more before it is let go for the newcomer.
            StreamSocket* oldest = m_peers.constFirst();
            oldest->readWaiting();
            drop(oldest);
        }
    }
    return accepted;
}

void SingleInstance::drop(StreamSocket* peer)
{
    if (!m_peers.removeOne(peer))
        return;
    peer->disconnect(this);
    peer->close();
    peer->deleteLater();
}
