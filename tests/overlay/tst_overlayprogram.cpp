// Runs the real quib-overlay program.

#include <QElapsedTimer>
#include <QProcess>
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

    // A parent that starts the overlay and ends soon after.
    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUIB_API"), QStringLiteral("127.0.0.1:9")); // nothing answers there
    shell.setProcessEnvironment(env);
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                       QStringLiteral("'%1' /nonexistent/mark.png >/dev/null 2>&1 & echo $!; sleep 1")
                                           .arg(QStringLiteral(QUIB_OVERLAY_EXE))});
    QVERIFY(shell.waitForFinished(5000));
    QElapsedTimer sinceParentDied;
    sinceParentDied.start();
    bool ok = false;
    const pid_t pid = shell.readAllStandardOutput().trimmed().toInt(&ok);
    QVERIFY(ok && pid > 0);

    // Still running a little later: it did not just fail to start.
    int status = 0;
    QTest::qWait(1000);
    QCOMPARE(::waitpid(pid, &status, WNOHANG), 0);

    pid_t done = 0;
    while (done == 0 && sinceParentDied.elapsed() < 9000) {
        QTest::qWait(50);
        done = ::waitpid(pid, &status, WNOHANG);
    }
    if (done == 0)
        ::kill(pid, SIGKILL), ::waitpid(pid, &status, 0);
    QCOMPARE(done, pid);
    QVERIFY2(sinceParentDied.elapsed() < 6500, qPrintable(QString::number(sinceParentDied.elapsed())));
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

QTEST_GUILESS_MAIN(TestOverlayProgram)
#include "tst_overlayprogram.moc"
