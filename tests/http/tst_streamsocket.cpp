// The stream socket on its own: writes in slices while the peer reads, reads bounded by
// the read limit, what came before a hang-up, failures said once and later.

#include "common/testmain.h"
#include "http/streamsocket.h"

#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

// A byte of the pattern written at `offset`: a reordered, doubled or lost slice shows.
char patternAt(qint64 offset)
{
    return char(offset % 251);
}

QByteArray pattern(qint64 size)
{
    QByteArray out(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        out[i] = patternAt(i);
    return out;
}

// A connected pair: `socket` under test, `peer` a plain descriptor the test drives.
struct Pair
{
    Pair()
    {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0)
            qFatal("socketpair");
        // Small system buffers: a few slices fill them.
        const int small = 16 * 1024;
        ::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        ::setsockopt(fds[1], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        socket = std::make_unique<StreamSocket>(fds[0]);
        peer = fds[1];
    }
    ~Pair()
    {
        socket.reset();
        if (peer >= 0)
            ::close(peer);
    }
    void closePeer()
    {
        ::close(peer);
        peer = -1;
    }
    std::unique_ptr<StreamSocket> socket;
    int peer = -1;
};

// A port on loopback where nothing listens.
quint16 closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A local socket at `path` that accepts nothing, its backlog filled by connections that
// wait in it; every descriptor made is added to `held`.
QString fillBacklog(const QString& path, std::vector<int>& held)
{
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    held.push_back(listener);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::copy_n(native.constData(), native.size(), address.sun_path);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 0) != 0)
        qFatal("listen");
    for (int i = 0; i < 64; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        held.push_back(fd);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno == EAGAIN)
            return path;
    }
    qFatal("backlog never filled");
    return path;
}

} // namespace

class TestStreamSocket : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writesASlicePerTurn_data();
    void writesASlicePerTurn();
    void readLimitLeavesTheRestInTheSystem();
    void hangUp_data();
    void hangUp();
    void failedConnections_data();
    void failedConnections();
    void closeIsSilent();
};

void TestStreamSocket::writesASlicePerTurn_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("peerReadsPerTurn"); // 0: whatever has come

    QTest::newRow("short") << qint64(100) << qint64(0);
    QTest::newRow("20 MB to a peer that keeps up") << qint64(20) * 1024 * 1024 << qint64(0);
    // More than the system holds for the pair: the writer must resume once there is room.
    QTest::newRow("4 MB to a slow peer") << qint64(4) * 1024 * 1024 << qint64(4 * 1024);
}

void TestStreamSocket::writesASlicePerTurn()
{
    QFETCH(qint64, size);
    QFETCH(qint64, peerReadsPerTurn);
    Pair pair;
    StreamSocket& socket = *pair.socket;

    socket.write(pattern(size));
    qint64 mostPerTurn = size - socket.bytesToWrite();
    QVERIFY(mostPerTurn > 0);

    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    qint64 received = 0;
    qint64 turns = 0;
    // Bounded by turns, not time: ample for the slowest row (a slice of 16 KB per turn).
    const qint64 turnLimit =
        4 * (size / (peerReadsPerTurn > 0 ? peerReadsPerTurn : StreamSocket::writeSlice)) + 100;
    for (; received < size && turns < turnLimit; ++turns) {
        qint64 room = peerReadsPerTurn > 0 ? peerReadsPerTurn : buffer.size();
        ssize_t n;
        while (room > 0 && (n = ::recv(pair.peer, buffer.data(),
                                       size_t(std::min<qint64>(room, buffer.size())), MSG_DONTWAIT)) > 0) {
            for (qsizetype i = 0; i < n; ++i)
                if (buffer.at(i) != patternAt(received + i))
                    QFAIL(qPrintable(QStringLiteral("byte %1 differs").arg(received + i)));
            received += n;
            room -= n;
        }
        const qint64 before = socket.bytesToWrite();
        QCoreApplication::processEvents();
        mostPerTurn = std::max(mostPerTurn, before - socket.bytesToWrite());
    }
    QCOMPARE(received, size);
    QCOMPARE(socket.bytesToWrite(), 0);
    QVERIFY2(mostPerTurn <= StreamSocket::writeSlice, qPrintable(QString::number(mostPerTurn)));
    // Each slice took a turn of its own (and a send call or two).
    QVERIFY(turns >= size / StreamSocket::writeSlice);
    QVERIFY(socket.sendCalls() >= size / StreamSocket::writeSlice);
    QCOMPARE(socket.state(), StreamSocket::State::connected);
}

void TestStreamSocket::readLimitLeavesTheRestInTheSystem()
{
    Pair pair;
    StreamSocket& socket = *pair.socket;
    socket.setReadLimit(1000);
    const QByteArray sent = pattern(100 * 1000);
    QCOMPARE(::send(pair.peer, sent.constData(), size_t(sent.size()), 0), ssize_t(sent.size()));

    QByteArray got;
    while (got.size() < sent.size()) {
        if (socket.bytesAvailable() == 0 &&
            !QTest::qWaitFor([&] { return socket.bytesAvailable() > 0; }, 5000))
            QFAIL("stalled");
        // Never more than the limit kept, however much waits.
        QVERIFY(socket.bytesAvailable() <= 1000);
        got += socket.read(300);
    }
    QCOMPARE(got, sent);
}

void TestStreamSocket::hangUp_data()
{
    QTest::addColumn<QByteArray>("before"); // what the peer sent before it hung up
    QTest::newRow("after a line") << QByteArray("one\ntwo");
    QTest::newRow("with nothing said") << QByteArray();
}

void TestStreamSocket::hangUp()
{
    QFETCH(QByteArray, before);
    Pair pair;
    StreamSocket& socket = *pair.socket;
    QSignalSpy closed(&socket, &StreamSocket::closed);
    if (!before.isEmpty())
        QCOMPARE(::send(pair.peer, before.constData(), size_t(before.size()), 0), ssize_t(before.size()));
    pair.closePeer();

    QVERIFY(closed.wait(5000));
    QCOMPARE(socket.state(), StreamSocket::State::closed);
    QCOMPARE(socket.error(), 0); // a hang-up, not a failure
    // Everything said before the hang-up is still there to read.
    QCOMPARE(socket.canReadLine(), before.contains('\n'));
    QCOMPARE(socket.readLine(100) + socket.read(100), before);
    // Writing to a closed stream does nothing, and closed() came once.
    socket.write("late");
    QCoreApplication::processEvents();
    QCOMPARE(closed.size(), 1);
}

void TestStreamSocket::failedConnections_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error");
    QTest::newRow("nothing listens") << "refused" << ECONNREFUSED;
    QTest::newRow("a name to look up") << "name" << EHOSTUNREACH;
    QTest::newRow("no local socket") << "missing" << ENOENT;
    QTest::newRow("local path too long") << "long" << ENAMETOOLONG;
    // No connection under way: the caller is told at once and may try again.
    QTest::newRow("local backlog full") << "full" << EAGAIN;
}

void TestStreamSocket::failedConnections()
{
    QFETCH(QString, kind);
    QFETCH(int, error);
    QTemporaryDir dir;
    std::vector<int> held;
    const auto closeHeld = qScopeGuard([&held] {
        for (int fd : held)
            ::close(fd);
    });
    StreamSocket* socket = nullptr;
    if (kind == "refused")
        socket = StreamSocket::connectTcp(QStringLiteral("127.0.0.1"), closedPort());
    else if (kind == "name")
        socket = StreamSocket::connectTcp(QStringLiteral("service.invalid"), 80);
    else if (kind == "missing")
        socket = StreamSocket::connectLocal(dir.filePath(QStringLiteral("none")));
    else if (kind == "full")
        socket = StreamSocket::connectLocal(fillBacklog(dir.filePath(QStringLiteral("full")), held));
    else
        socket = StreamSocket::connectLocal(dir.filePath(QString(200, u'x')));
    std::unique_ptr<StreamSocket> owner(socket);
    QSignalSpy closed(socket, &StreamSocket::closed);
    QSignalSpy connected(socket, &StreamSocket::connected);
    socket->write("never sent");
    // Said on a later turn, so a caller connecting after the call hears it.
    QCOMPARE(closed.size(), 0);
    QVERIFY(closed.wait(5000));
    QCoreApplication::processEvents();
    QCOMPARE(closed.size(), 1);
    QCOMPARE(connected.size(), 0);
    QCOMPARE(socket->state(), StreamSocket::State::closed);
    QCOMPARE(socket->error(), error);
}

void TestStreamSocket::closeIsSilent()
{
    // A failure still to be said, and bytes that came, are dropped with the stream.
    std::unique_ptr<StreamSocket> refused(
        StreamSocket::connectTcp(QStringLiteral("127.0.0.1"), closedPort()));
    QSignalSpy refusedClosed(refused.get(), &StreamSocket::closed);
    refused->close();

    Pair pair;
    QSignalSpy readable(pair.socket.get(), &StreamSocket::readyRead);
    QSignalSpy closed(pair.socket.get(), &StreamSocket::closed);
    pair.socket->write(QByteArray(3 * StreamSocket::writeSlice, 'x'));
    QCOMPARE(::send(pair.peer, "hi", 2, 0), ssize_t(2));
    pair.socket->close();
    QCOMPARE(pair.socket->bytesToWrite(), 0);
    QCOMPARE(pair.socket->bytesAvailable(), 0);
    pair.closePeer();
    // A turn that would deliver every one of them, had the stream stayed open.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    QCOMPARE(refusedClosed.size(), 0);
    QCOMPARE(readable.size(), 0);
    QCOMPARE(closed.size(), 0);
}

QUIB_TEST_GUILESS_MAIN(TestStreamSocket)
#include "tst_streamsocket.moc"
