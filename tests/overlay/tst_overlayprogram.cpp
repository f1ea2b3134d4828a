// Runs the real quib-overlay program.

#include "common/testmain.h"
#include "overlay/parentwatch.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/prctl.h>
#include <sys/wait.h>

class TestOverlayProgram : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void exitsWhenParentDies();
};

void TestOverlayProgram::exitsWhenParentDies()
{
    // Orphans come to us instead of init, so we can read the exit status.
    QVERIFY(::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0);

    // A parent that starts the overlay and ends when its input closes. The overlay's Qt
    // writes its debug lines to a file: its watch says there when it has begun.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString log = dir.filePath(QStringLiteral("overlay.log"));
    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUIB_API"), QStringLiteral("127.0.0.1:9")); // nothing answers there
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=true"));
    env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    env.insert(QStringLiteral("OVERLAY_LOG"), log);
    shell.setProcessEnvironment(env);
    QElapsedTimer sinceStart;
    sinceStart.start();
    shell.start(QStringLiteral("sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("'%1' /nonexistent/mark.png </dev/null >/dev/null 2>\"$OVERLAY_LOG\" & "
                                "echo $!; read _")
                     .arg(QStringLiteral(QUIB_OVERLAY_EXE))});
    QVERIFY(shell.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(shell.canReadLine(), 10000);
    bool ok = false;
    const pid_t pid = shell.readLine().trimmed().toInt(&ok);
    QVERIFY(ok && pid > 0);

    // The watch is running: the parent may go now. Until then a loaded machine may still
    // be starting the program, and that time is not the watch's.
    const auto watching = [&log] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) &&
               file.readAll().contains("quib.overlay.watch: watching parent");
    };
    QTRY_VERIFY_WITH_TIMEOUT(watching(), 60000);
    shell.closeWriteChannel();
    QVERIFY(shell.waitForFinished(5000));
    QElapsedTimer sinceParentDied;
    sinceParentDied.start();

    // Ours now, and still running: it did not just fail to start.
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, WNOHANG), 0);

    // It looks within a period; the rest allows for a loaded machine ending the program.
    // One that never notices is still there long after.
    constexpr qint64 bound = overlay::ParentWatch::periodMs + 4000;
    pid_t done = 0;
    if (!QTest::qWaitFor([&] { return (done = ::waitpid(pid, &status, WNOHANG)) != 0; }, 2 * bound))
        ::kill(pid, SIGKILL), ::waitpid(pid, &status, 0);
    QCOMPARE(done, pid);
    QVERIFY2(sinceParentDied.elapsed() < bound, qPrintable(QString::number(sinceParentDied.elapsed())));
    // Its watch looks first one period after it starts (a coarse timer may come 5% early):
    // an end before that came from something else.
    QVERIFY2(sinceStart.elapsed() >= overlay::ParentWatch::periodMs * 95 / 100,
             qPrintable(QString::number(sinceStart.elapsed())));
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

QUIB_TEST_GUILESS_MAIN(TestOverlayProgram)
#include "tst_overlayprogram.moc"
