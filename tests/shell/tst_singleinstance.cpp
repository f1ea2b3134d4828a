// One running client: a second launch hands off to the first.

#include "platform/singleinstance.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Checks how a second launch reaches the first over a local socket: one instance listens, another
// hands off to it, and the first emits raiseRequested. Apart from the default name check, the
// tests share one socket path in a temporary directory, and their instances are locals, gone
// before the next test uses the path. Three tests first set up an obstacle by hand: a plain file
// at the socket path, a lock held beside a silent server, and a lock file naming a process that
// has exited.
class TestSingleInstance : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString name() const { return m_dir.filePath(QStringLiteral("quib.sock")); }

private Q_SLOTS:
    void defaultNameIsPerUser()
    {
        const QString name = SingleInstance::defaultName();
        QVERIFY(QDir::isAbsolutePath(name));
        // The user id is part of the name, so user 1000 gets quib-1000.sock and two users on one
        // machine do not meet.
        QVERIFY(name.endsWith(QStringLiteral("quib-%1.sock").arg(getuid())));
    }

    void secondLaunchRaisesTheFirst()
    {
        SingleInstance first(name());
        QVERIFY(!first.handOff(300)); // nobody there yet
        QVERIFY(first.listen());
        // Only the user may connect.
        QCOMPARE(QFile::permissions(name()) & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
                 QFileDevice::Permissions());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        SingleInstance second(name());
        QVERIFY(second.handOff());
        QTRY_COMPARE(raised.count(), 1);
        // A second hand-off shows that the first keeps serving after one peer has come and gone.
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
        // Waiting for the disconnect first means the text has been dealt with by the time the
        // signal count is checked.
        QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(raised.count(), 0);
    }

    void busyFirstKeepsRunningAlone();
    void lockOfAGoneRunIsTakenOver();

    void leftOverSocketIsReplaced()
    {
        {
            // The inner block closes the file but leaves it on disk, and a local socket cannot be
            // bound to a path that exists.
            QFile stale(name());
            QVERIFY(stale.open(QIODevice::WriteOnly));
        }
        SingleInstance first(name());
        QVERIFY(!first.handOff(300));
        QVERIFY(first.listen());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        QVERIFY(SingleInstance(name()).handOff());
        QTRY_COMPARE(raised.count(), 1);
    }
};


void TestSingleInstance::busyFirstKeepsRunningAlone()
{
    // A running client too busy to answer: it holds the lock, its socket never replies.
    QLockFile held(name() + QStringLiteral(".lock"));
    // A timeout of 0 tries once without waiting. The path must equal the one lockPath() gives, or
    // the instance below would not find the lock taken.
    QVERIFY(held.tryLock(0));
    QLocalServer busy;
    QVERIFY(busy.listen(name()));

    SingleInstance second(name());
    // The connection can be made, but no answer comes, so the hand-off has to give up by itself.
    QVERIFY(!second.handOff(200));
    QVERIFY(!second.listen());
    // The first client's socket is left in place and still reaches it.
    QLocalSocket peer;
    peer.connectToServer(name());
    QVERIFY(peer.waitForConnected(1000));
    QVERIFY(busy.waitForNewConnection(1000));
}

void TestSingleInstance::lockOfAGoneRunIsTakenOver()
{
    // A lock file whose owner has exited, as after a crash.
    QProcess gone;
    gone.start(QStringLiteral("true"));
    QVERIFY(gone.waitForStarted(5000));
    // QProcess reports 0 once the process has ended, so the id is read before waiting for the
    // exit.
    const qint64 pid = gone.processId();
    QVERIFY(gone.waitForFinished(5000));
    {
        QFile lock(SingleInstance(name()).lockPath());
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // QLockFile stores process id, application name and host name on separate lines, and
        // treats the lock as stale when that process no longer runs on this host.
        lock.write(QByteArray::number(pid) + "\n" + QCoreApplication::applicationName().toUtf8() + "\n"
                   + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    SingleInstance first(name());
    QVERIFY(first.listen());
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    QVERIFY(SingleInstance(name()).handOff());
    QTRY_COMPARE(raised.count(), 1);
}

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
