// One running client: a second launch hands off to the first, and nothing a gone run left
// behind keeps a new one from starting.

#include "common/testmain.h"
#include "platform/quitsignals.h"
#include "platform/singleinstance.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {
// Whether some process holds the kernel lock on the file.
bool lockHeld(const QString& path)
{
    // No O_CREAT, so asking about a missing file answers false and leaves nothing behind; flock
    // needs no write access.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // LOCK_NB returns at once, and EWOULDBLOCK tells a lock held elsewhere from other failures. If
    // the probe gets the lock itself, closing the descriptor gives it back. flock belongs to the
    // open file, not the process, so this also sees a lock held by this very process.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// Another process holding the lock, as a running client does, until it is killed.
class LockHolder
{
public:
    // Returns in the parent without waiting for the child to take the lock, so callers poll
    // lockHeld() before they rely on it.
    explicit LockHolder(const QString& lockPath)
    {
        // Encoded before the fork, so the child needs no Qt conversion or allocation.
        const QByteArray path = QFile::encodeName(lockPath);
        m_pid = ::fork();
        if (m_pid == 0) {
            const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
            // The descriptor is kept open on purpose: the lock lasts as long as it does. pause()
            // returns after a handled signal, hence the loop. If opening or locking fails, _exit
            // ends the child without running the parent's exit handlers.
            if (fd >= 0 && ::flock(fd, LOCK_EX) == 0)
                for (;;)
                    ::pause();
            ::_exit(1);
        }
    }
    ~LockHolder() { kill(); }
    // Says only that the fork worked, not that the lock is held.
    bool started() const { return m_pid > 0; }
    // SIGKILL: no clean-up of its own.
    void kill()
    {
        // Without this guard a pid of -1 would reach ::kill, which then signals every process the
        // user may signal.
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        // The child has been reaped, so its descriptors are closed and the lock is free, while the
        // lock file stays. Resetting the pid turns a second call, such as the destructor's, into a
        // no-op.
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

// A connected peer on the socket, made without the event loop; -1 when it failed.
int connectRaw(const QString& path)
{
    // A connection completes once it is queued in the listener's backlog, before anyone accepts
    // it. That lets a test stack up peers while the event loop stands still.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // At most one byte less than the array is copied, so the zeroed address keeps its terminator;
    // a longer path is cut.
    std::copy_n(native.constData(), std::min<qsizetype>(native.size(), sizeof address.sun_path - 1),
                address.sun_path);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// Whether the other end hung up on `fd` (nothing was sent to it).
bool hungUp(int fd)
{
    char byte;
    // recv gives 0 at the end of the stream and -1 while the peer is open but silent. MSG_DONTWAIT
    // keeps the second case from blocking.
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

// Writes PID, application name and host name on a line each, but takes no kernel lock: the file
// merely claims an owner. It is closed, and so flushed, on return.
void writeLockNaming(const QString& path, qint64 pid)
{
    QFile lock(path);
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(pid) + "\n" + QCoreApplication::applicationName().toUtf8() + "\n" +
               QSysInfo::machineHostName().toUtf8() + "\n");
}
} // namespace

// Plays both launches inside one process: each SingleInstance object on the shared path stands for
// one client, and a signal spy counts how often the first is asked to come forward. Some tests let
// the event loop serve the peers through the QTRY macros, others call acceptPending() by hand to
// control what happens in one turn. The socket path and the lock beside it are the state the tests
// share.
class TestSingleInstance : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString name() const { return m_dir.filePath(QStringLiteral("quib.sock")); }

private Q_SLOTS:
    // Qt Test runs this after each test and each data row, also after a failed one, so no row
    // starts with the files of the one before. Removing a file that is not there is harmless.
    void cleanup()
    {
        QFile::remove(name());
        QFile::remove(name() + QStringLiteral(".lock"));
    }

    void defaultNameIsInAPrivateFolder()
    {
        const QString name = SingleInstance::defaultName();
        QVERIFY(QDir::isAbsolutePath(name));
        // The same check that privateFolder() exercises row by row, here applied to the folder the
        // default name really uses.
        QVERIFY(SingleInstance::isPrivateFolder(QFileInfo(name).path(), getuid()));
    }

    void secondLaunchRaisesTheFirst()
    {
        SingleInstance first(name());
        QCOMPARE(first.start(300), SingleInstance::Start::Running); // nobody there yet
        QVERIFY(first.why().isEmpty());
        // Only the user may connect.
        QCOMPARE(QFile::permissions(name()) & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
                 QFileDevice::Permissions());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        SingleInstance second(name());
        // Both objects live in this thread, so the hand-off has to work without another thread
        // serving the first.
        QCOMPARE(second.start(), SingleInstance::Start::Raised);
        QTRY_COMPARE(raised.count(), 1);
        // handOff() works on its own, without start() having been called on that object.
        QVERIFY(SingleInstance(name()).handOff());
        QTRY_COMPARE(raised.count(), 2);
    }

    void strangerIsIgnored()
    {
        SingleInstance first(name());
        QVERIFY(first.listen());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        QLocalSocket peer;
        peer.connectToServer(name());
        QVERIFY(peer.waitForConnected(1000));
        peer.write("open everything\n");
        peer.flush();
        // Waiting for the hang-up first means the count below is read after the line was dealt
        // with, not before it arrived.
        QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(raised.count(), 0);
    }

    void floodIsTakenAFewPerTurn_data()
    {
        QTest::addColumn<bool>("trusted"); // whether the flood comes from the user the client trusts
        QTest::newRow("the user's own flood") << true;
        QTest::newRow("a stranger's flood") << false;
    }
    void floodIsTakenAFewPerTurn();

    void lineSentIsHeardInAFlood_data()
    {
        QTest::addColumn<bool>("acceptedFirst"); // the line comes after the peer was accepted
        QTest::addColumn<bool>("hangUps");       // the flood's peers hang up at once
        QTest::newRow("line before accept, idle flood") << false << false;
        QTest::newRow("line before accept, connect-and-close storm") << false << true;
        QTest::newRow("line after accept, idle flood") << true << false;
    }
    void lineSentIsHeardInAFlood();
    void secondLaunchThroughAFullBacklog();
    void busyFirstKeepsRunningAlone();
    void leftBehindIsTakenOver_data();
    void leftBehindIsTakenOver();

    void leftOverSocketIsReplaced()
    {
        {
            // A plain file is enough to play the dead socket: the name is taken, but nobody
            // answers there.
            QFile stale(name());
            QVERIFY(stale.open(QIODevice::WriteOnly));
        }
        SingleInstance first(name());
        // The failed hand-off must leave the object usable, as listen() on the same object then
        // has to replace the file.
        QVERIFY(!first.handOff(300));
        QVERIFY(first.listen());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        QVERIFY(SingleInstance(name()).handOff());
        QTRY_COMPARE(raised.count(), 1);
    }

    void leavingRemovesLockAndSocket()
    {
        {
            // The inner scope runs the destructor, which has to remove both files before the
            // checks after it.
            SingleInstance first(name());
            QCOMPARE(first.start(), SingleInstance::Start::Running);
            QVERIFY(QFile::exists(name()));
            QVERIFY(lockHeld(first.lockPath()));
        }
        QVERIFY(!QFile::exists(name()));
        QVERIFY(!QFile::exists(name() + QStringLiteral(".lock")));
    }

    void peerOfAnotherUserIsNotTrusted()
    {
        // A peer of another user cannot be made here, so each side in turn expects a
        // user the other is not.
        SingleInstance first(name());
        QCOMPARE(first.start(), SingleInstance::Start::Running);
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);

        SingleInstance second(name());
        // The second now expects a user other than the one running the first, so it must refuse a
        // first that is really there.
        second.setOwner(getuid() + 1);
        // Unanswered rather than Running: the first is alive and keeps its place, though it could
        // not be asked.
        QCOMPARE(second.start(300), SingleInstance::Start::Unanswered);
        // The reason is Russian text meaning "of another user"; rewording the message breaks this
        // check.
        QVERIFY(second.why().contains(QStringLiteral("другого пользователя")));

        // Now the roles turn: the first distrusts a peer that trusts it. The count below covers
        // both directions.
        first.setOwner(getuid() + 1);
        QVERIFY(!SingleInstance(name()).handOff(300));
        QCOMPARE(raised.count(), 0);
    }

    void peerCredentials()
    {
        int pair[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        int pipeFds[2];
        QCOMPARE(::pipe(pipeFds), 0);
        // Both ends of the pair were made by this process, so the peer's user is our own.
        QVERIFY(SingleInstance::peerIs(pair[0], getuid()));
        QVERIFY(!SingleInstance::peerIs(pair[0], getuid() + 1));
        // A pipe has no peer credentials and -1 is no descriptor: when the peer's user cannot be
        // found out, the answer has to be no.
        QVERIFY(!SingleInstance::peerIs(pipeFds[0], getuid()));
        QVERIFY(!SingleInstance::peerIs(-1, getuid()));
        for (int fd : {pair[0], pair[1], pipeFds[0], pipeFds[1]})
            ::close(fd);
    }

    void privateFolder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("otherOwner");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("own, 700") << "folder" << 0700 << false << true;
        QTest::newRow("open to all") << "folder" << 0755 << false << false;
        QTest::newRow("open to the group") << "folder" << 0770 << false << false;
        // One bit is enough to refuse: 0701 lets others neither list nor write, only pass through.
        QTest::newRow("others may pass") << "folder" << 0701 << false << false;
        // 0500 shuts everyone else out, but the owner could not create a socket or lock in it.
        QTest::newRow("owner cannot write") << "folder" << 0500 << false << false;
        QTest::newRow("another user's") << "folder" << 0700 << true << false;
        // The target is our own and has mode 0700, so this row fails only if the link itself is
        // judged and not followed.
        QTest::newRow("link to a private folder") << "link" << 0700 << false << false;
        QTest::newRow("a file") << "file" << 0600 << false << false;
        QTest::newRow("missing") << "missing" << 0 << false << false;
    }
    void privateFolder()
    {
        QFETCH(QString, kind);
        QFETCH(int, mode);
        QFETCH(bool, otherOwner);
        QFETCH(bool, accepted);
        QTemporaryDir root;
        const QString target = root.filePath(QStringLiteral("target"));
        const QString path = root.filePath(QStringLiteral("run"));
        if (kind == QLatin1String("folder"))
            QCOMPARE(::mkdir(QFile::encodeName(path).constData(), 0700), 0);
        if (kind == QLatin1String("link")) {
            QCOMPARE(::mkdir(QFile::encodeName(target).constData(), 0700), 0);
            QVERIFY(QFile::link(target, path));
        }
        if (kind == QLatin1String("file"))
            QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        // chmod sets the exact mode, which mkdir cannot promise: under a umask of 022, 0770 would
        // become 0750. Links are left out because chmod follows them and would change the target.
        if (kind != QLatin1String("missing") && kind != QLatin1String("link"))
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        QString why;
        // Another owner is played by asking for a uid one above our own. A reason has to be given
        // exactly when the folder is refused.
        QCOMPARE(SingleInstance::isPrivateFolder(path, otherOwner ? getuid() + 1 : getuid(), &why), accepted);
        QCOMPARE(why.isEmpty(), accepted);
    }

    void runtimeFolderChoice_data()
    {
        QTest::addColumn<QString>("runtime");  // the state of $XDG_RUNTIME_DIR
        QTest::addColumn<QString>("fallback"); // what is already at <tmp>/quib-<uid>
        QTest::addColumn<QString>("chosen");
        QTest::newRow("runtime folder") << "private"
                                        << "none"
                                        << "runtime";
        QTest::newRow("unset") << "unset"
                               << "none"
                               << "fallback";
        QTest::newRow("runtime open to all") << "open"
                                             << "none"
                                             << "fallback";
        QTest::newRow("fallback kept") << "unset"
                                       << "private"
                                       << "fallback";
        // An unfit folder already at the fallback path is refused, not repaired or replaced, and
        // no third place is tried.
        QTest::newRow("fallback made by someone open") << "unset"
                                                       << "open"
                                                       << "";
        QTest::newRow("fallback a link") << "unset"
                                         << "link"
                                         << "";
    }
    void runtimeFolderChoice()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, fallback);
        QFETCH(QString, chosen);
        QTemporaryDir root;
        const QString runtimeDir = root.filePath(QStringLiteral("runtime"));
        const QString tmp = root.filePath(QStringLiteral("tmp"));
        // Has to match the name runtimeFolder() builds for the fallback, or the prepared folder
        // would go unnoticed.
        const QString own = QDir(tmp).filePath(QStringLiteral("quib-%1").arg(getuid()));
        QVERIFY(QDir().mkpath(tmp));
        // The chmod undoes the umask, which could otherwise narrow the wide mode the "open" rows
        // ask for.
        const auto makeFolder = [](const QString& path, mode_t mode) {
            return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0 &&
                   ::chmod(QFile::encodeName(path).constData(), mode) == 0;
        };
        if (runtime != QLatin1String("unset"))
            QVERIFY(makeFolder(runtimeDir, runtime == QLatin1String("open") ? 0777 : 0700));
        if (fallback == QLatin1String("private") || fallback == QLatin1String("open"))
            QVERIFY(makeFolder(own, fallback == QLatin1String("open") ? 0777 : 0700));
        if (fallback == QLatin1String("link")) {
            QVERIFY(makeFolder(root.filePath(QStringLiteral("elsewhere")), 0700));
            QVERIFY(QFile::link(root.filePath(QStringLiteral("elsewhere")), own));
        }
        // Keeps an unset variable apart from one set to nothing, so that restore can put back
        // either state.
        const auto keep = [](const char* name) {
            return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        };
        const auto restore = [](const char* name, const std::optional<QByteArray>& value) {
            value ? qputenv(name, *value) : qunsetenv(name);
        };
        const std::optional<QByteArray> savedRuntime = keep("XDG_RUNTIME_DIR");
        const std::optional<QByteArray> savedTmp = keep("TMPDIR");
        if (runtime == QLatin1String("unset"))
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir));
        // Points the fallback into this test's own folder, away from the real one of the user
        // running it.
        qputenv("TMPDIR", QFile::encodeName(tmp));
        QString why;
        const QString got = SingleInstance::runtimeFolder(&why);
        // Restored before the first check: a failing QCOMPARE returns at once and would leave the
        // changed environment to the tests that follow.
        restore("XDG_RUNTIME_DIR", savedRuntime);
        restore("TMPDIR", savedTmp);

        const QString expected = chosen == QLatin1String("runtime")    ? runtimeDir
                                 : chosen == QLatin1String("fallback") ? own
                                                                       : QString();
        QCOMPARE(got, expected);
        // A reason is given only when no folder was found. In the "runtime open to all" row the
        // first choice is refused, yet the reason stays empty because the fallback served.
        QCOMPARE(why.isEmpty(), !expected.isEmpty());
        // With "none" at the fallback path, runtimeFolder() has to create the folder itself, and
        // create it private.
        if (!expected.isEmpty())
            QVERIFY(SingleInstance::isPrivateFolder(got, getuid()));
    }

    void noSafeFolderStartsUnguarded()
    {
        // Braces are needed: with parentheses this would declare a function. The empty name stands
        // for no folder being fit; the client still starts, and why() tells that it is unguarded.
        SingleInstance unguarded{QString()};
        QCOMPARE(unguarded.start(), SingleInstance::Start::Running);
        QVERIFY(!unguarded.why().isEmpty());
    }

    void quitSignals_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void quitSignals()
    {
        QFETCH(int, signal);
        // Must exist before the signal is raised, as the default action of these three signals
        // ends the process.
        QuitSignals quit;
        QSignalSpy received(&quit, &QuitSignals::received);
        QCOMPARE(::raise(signal), 0);
        // The report may come only when the event loop turns, hence the retry.
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toInt(), signal);
    }
};

// Calls acceptPending() by hand to see what one turn takes. Trusted peers are held up to maxPeers,
// the oldest making room for the newest; a stranger's are dropped as they are accepted.
void TestSingleInstance::floodIsTakenAFewPerTurn()
{
    QFETCH(bool, trusted);
    SingleInstance first(name());
    QVERIFY(first.listen());
    if (!trusted)
        first.setOwner(getuid() + 1);
    first.setPeerIdleMs(3600 * 1000); // held until the cap drops them
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    // Idle peers that all wait in the backlog before the loop turns once.
    const int flood = 3 * SingleInstance::maxPeers + 3;
    std::vector<int> peers;
    // Captures by reference, so peers added later are closed too, also when a failed check returns
    // early.
    const auto closeAll = qScopeGuard([&peers] {
        for (int fd : peers)
            ::close(fd);
    });
    // Nothing accepts during this loop, so the whole flood has to fit the listen backlog;
    // connectRaw() would block on a full one.
    for (int i = 0; i < flood; ++i) {
        peers.push_back(connectRaw(name()));
        QVERIFY(peers.back() >= 0);
    }
    int total = 0;
    while (total < flood) {
        const int accepted = first.acceptPending();
        // Were acceptsPerTurn 4 and the flood 15, the turns would take 4, 4, 4 and 3.
        QCOMPARE(accepted, std::min(SingleInstance::acceptsPerTurn, flood - total));
        total += accepted;
        QCOMPARE(first.peerCount(), trusted ? std::min(total, SingleInstance::maxPeers) : 0);
    }
    QCOMPARE(first.acceptPending(), 0);
    // The oldest went first; the newest are still heard.
    const int kept = trusted ? SingleInstance::maxPeers : 0;
    // Were maxPeers 4 and the flood 15, peers 0 to 10 would be hung up and 11 to 14 still open.
    // For a stranger nothing is kept, so all are hung up.
    for (int i = 0; i < flood; ++i)
        QVERIFY2(hungUp(peers[i]) == (i < flood - kept), qPrintable(QString::number(i)));
    if (!trusted)
        return;
    QCOMPARE(::write(peers.back(), "raise\n", 6), ssize_t(6));
    QTRY_COMPARE(raised.count(), 1);
    // A peer that was heard gives up its place at once.
    QCOMPARE(first.peerCount(), kept - 1);
    QCOMPARE(SingleInstance(name()).start(), SingleInstance::Start::Raised);
    QTRY_COMPARE(raised.count(), 2);
    // Those that say nothing are dropped before long.
    first.setPeerIdleMs(10);
    // Connected after the limit was lowered, so it falls under the short one.
    const int idle = connectRaw(name());
    QVERIFY(idle >= 0);
    peers.push_back(idle);
    QTRY_VERIFY(hungUp(idle));
}

void TestSingleInstance::lineSentIsHeardInAFlood()
{
    QFETCH(bool, acceptedFirst);
    QFETCH(bool, hangUps);
    SingleInstance first(name());
    QVERIFY(first.listen());
    first.setPeerIdleMs(3600 * 1000); // held until the cap drops them
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    std::vector<int> peers;
    const auto closeAll = qScopeGuard([&peers] {
        for (int fd : peers)
            ::close(fd);
    });
    // Connects before the flood, which makes it the oldest and the first the cap would push out.
    const int asker = connectRaw(name());
    QVERIFY(asker >= 0);
    peers.push_back(asker);
    // The two cases differ in whether the line already waits when the peer is accepted or arrives
    // at a peer already held.
    if (acceptedFirst)
        QCOMPARE(first.acceptPending(), 1);
    QCOMPARE(::write(asker, "raise\n", 6), ssize_t(6));
    // More than the cap of others, all accepted before the loop turns once.
    const int flood = 2 * SingleInstance::maxPeers;
    for (int i = 0; i < flood; ++i) {
        const int fd = connectRaw(name());
        QVERIFY(fd >= 0);
        if (hangUps)
            ::close(fd);
        else
            peers.push_back(fd);
    }
    while (first.acceptPending() > 0) {
    }
    // No QTRY here: the event loop has not turned, so acceptPending() itself must have read the
    // line before the asker could be dropped.
    QCOMPARE(raised.count(), 1);
    char reply[8] = {};
    // The answer must already be there, so this does not wait. Once answered, the asker holds no
    // place, which leaves an idle flood of twice the cap to fill exactly maxPeers.
    QCOMPARE(::recv(asker, reply, sizeof reply, MSG_DONTWAIT), ssize_t(3));
    QCOMPARE(QByteArray(reply), QByteArray("ok\n"));
    // Those that hung up hold no place.
    QCOMPARE(first.peerCount(), hangUps ? 0 : SingleInstance::maxPeers);
}

void TestSingleInstance::secondLaunchThroughAFullBacklog()
{
    SingleInstance first(name());
    QVERIFY(first.listen());
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    // A same-user storm of connections that hang up at once fills the backlog: the system
    // refuses the next one until the first client has taken some.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(name());
    std::copy_n(native.constData(), native.size(), address.sun_path);
    bool full = false;
    // The bound of 1048576 tries ends the loop on a system where the backlog does not fill.
    for (int i = 0; i < 1 << 20 && !full; ++i) {
        // Non-blocking, so that a full backlog shows as EAGAIN instead of stalling the test.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        QVERIFY(fd >= 0);
        full = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno == EAGAIN;
        ::close(fd);
    }
    QVERIFY(full);
    // The first client is there: the second tries again until it is heard.
    SingleInstance second(name());
    // The first has to work through the whole backlog while the second waits, hence a far larger
    // limit than elsewhere.
    QCOMPARE(second.start(60 * 1000), SingleInstance::Start::Raised);
    QVERIFY(second.why().isEmpty());
    // Neither the storm's empty connections nor the second's repeated tries may add to the count.
    QCOMPARE(raised.count(), 1);
}

void TestSingleInstance::busyFirstKeepsRunningAlone()
{
    // A running client too busy to answer: it holds the lock, its socket never replies.
    LockHolder holder(name() + QStringLiteral(".lock"));
    QVERIFY(holder.started());
    // The forked child may not have the lock yet; starting the second too early would let it win.
    QTRY_VERIFY(lockHeld(name() + QStringLiteral(".lock")));
    QLocalServer busy;
    QVERIFY(busy.listen(name()));

    SingleInstance second(name());
    QCOMPARE(second.start(200), SingleInstance::Start::Unanswered);
    QVERIFY(!second.why().isEmpty());
    // While another process holds the lock, listen() must refuse too, or it would replace the live
    // socket as it does a left-over one.
    QVERIFY(!second.listen());
    // The first client's socket is left in place and still reaches it.
    QLocalSocket peer;
    peer.connectToServer(name());
    QVERIFY(peer.waitForConnected(1000));
    QVERIFY(busy.waitForNewConnection(1000));
}

void TestSingleInstance::leftBehindIsTakenOver_data()
{
    QTest::addColumn<QString>("lock"); // what the gone run left as its lock
    QTest::addColumn<bool>("socket");  // whether it left its socket file too
    QTest::newRow("lock naming a gone PID") << "gone" << false;
    QTest::newRow("lock naming this PID") << "own" << true;
    QTest::newRow("lock of a killed holder") << "killed" << true;
    QTest::newRow("socket only") << "none" << true;
}
void TestSingleInstance::leftBehindIsTakenOver()
{
    QFETCH(QString, lock);
    QFETCH(bool, socket);
    // The temporary is gone before any file is made, so its destructor can touch none of them.
    const QString lockPath = SingleInstance(name()).lockPath();
    if (lock == QLatin1String("gone")) {
        QProcess gone;
        gone.start(QStringLiteral("true"));
        QVERIFY(gone.waitForStarted(5000));
        // Read while the process counts as running, because QProcess gives 0 afterwards. Once
        // waitForFinished() has reaped it, the number names a process that is gone.
        const qint64 pid = gone.processId();
        QVERIFY(gone.waitForFinished(5000));
        writeLockNaming(lockPath, pid);
    }
    // In a fresh PID namespace a restarted client gets the PID of the one before it.
    if (lock == QLatin1String("own"))
        writeLockNaming(lockPath, QCoreApplication::applicationPid());
    if (lock == QLatin1String("killed")) {
        LockHolder holder(lockPath);
        QVERIFY(holder.started());
        QTRY_VERIFY(lockHeld(lockPath));
        // The file stays behind but the kernel has dropped the lock with its holder.
        holder.kill();
    }
    if (socket)
        QVERIFY(QFile(name()).open(QIODevice::WriteOnly));

    SingleInstance first(name());
    // Running in each row: what the lock file says must not count, only whether a live process
    // holds it. busyFirstKeepsRunningAlone() is the opposite case.
    QCOMPARE(first.start(300), SingleInstance::Start::Running);
    QVERIFY(first.why().isEmpty());
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    // Taking over is not enough; the new first must also be reachable for the next launch.
    QCOMPARE(SingleInstance(name()).start(), SingleInstance::Start::Raised);
    QTRY_COMPARE(raised.count(), 1);
}

QUIB_TEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
