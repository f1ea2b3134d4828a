#include "singleinstance.h"

#include <QDir>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <unistd.h>

namespace {
const QByteArray request = "raise\n";
const QByteArray answer = "ok\n";
// A request line is short; anything longer is not ours.
constexpr qint64 maxLine = 64;
} // namespace

QString SingleInstance::defaultName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("quib-%1.sock").arg(getuid()));
}

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), m_name(std::move(name)) {}

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock, so a new run never meets a socket it cannot take.
    delete m_server;
    m_server = nullptr;
}

bool SingleInstance::handOff(int timeoutMs)
{
    QLocalSocket socket;
    QEventLoop loop;
    bool answered = false;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&socket, &QLocalSocket::connected, &loop, [&socket] { socket.write(request); });
    connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        if (!socket.canReadLine())
            return;
        answered = socket.readLine(maxLine) == answer;
        loop.quit();
    });
    connect(&socket, &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
    connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    socket.connectToServer(m_name);
    if (socket.state() != QLocalSocket::UnconnectedState) {
        timer.start(timeoutMs);
        loop.exec();
    }
    // The answer and the hang-up can arrive together.
    if (!answered && socket.canReadLine())
        answered = socket.readLine(maxLine) == answer;
    socket.abort();
    return answered;
}

bool SingleInstance::listen()
{
    if (m_server)
        return true;
    if (!m_lock) {
        auto lock = std::make_unique<QLockFile>(lockPath());
        // Only a lock whose owner is gone is taken over, however old it is.
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0) && lock->error() == QLockFile::LockFailedError)
            return false;
        // A folder where no lock can be made at all leaves the socket to decide, as before.
        m_lock = std::move(lock);
    }
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_name)) {
        // The lock is ours, so a socket there is left over from an earlier run.
        QLocalServer::removeServer(m_name);
        if (!server->listen(m_name)) {
            // Still the running client, only one that cannot be reached.
            delete server;
            return true;
        }
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    return true;
}

void SingleInstance::onConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that never finishes its line is dropped.
        QTimer::singleShot(2000, socket, &QLocalSocket::abort);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > maxLine)
                    socket->abort();
                return;
            }
            if (socket->readLine(maxLine) == request) {
                socket->write(answer);
                socket->flush();
                Q_EMIT raiseRequested();
            }
            socket->disconnectFromServer();
        });
    }
}
