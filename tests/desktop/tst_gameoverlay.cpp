// The overlay process control with a stand-in program: started when wanted, kept while
// it runs, started again after it died, terminated when no longer wanted; the
// "gameOverlay" key read on every call; a missing program is not an error.

#include "common/testmain.h"
#include "common/testsupport.h"
#include "desktop/gameoverlay.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

// Drives GameOverlay by calling update() as its ticks would, with a small logging program in place
// of the overlay. Results are read from the pid it reports, from the process table and from the
// log the program writes. init gives each row a new store and log path, and does so before any
// process starts, because the child inherits the path through the environment. The child writes in
// its own time, so log lines are waited for. Tests that start a process end it before cleanup
// removes the folder.
const QString markPath = QStringLiteral("/tmp/quib test/splash-mark.png");

// Signal 0 delivers nothing and only asks whether the process exists. Pids of 0 and below are
// refused first, since kill would take them as process groups. An ended process that has not been
// reaped still counts as alive.
bool alive(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

// Ends the test's overlay so no process outlives the test.
void finish(GameOverlay& overlay)
{
    // Read before the update, because processId() is 0 once the overlay is no longer wanted.
    const qint64 pid = overlay.processId();
    overlay.update(false);
    // A failure here returns from this helper only, and the calling test goes on.
    QTRY_VERIFY(!alive(pid));
}

} // namespace

class TestGameOverlay : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void followsTheKey_data();
    void followsTheKey();
    void startsOnceAndKeepsIt();
    void startsAgainAfterItDied();
    void terminatesWhenNoLongerWanted_data();
    void terminatesWhenNoLongerWanted();
    void missingProgram_data();
    void missingProgram();

private:
    QStringList log() const;
    QStringList linesStartingWith(const QString& word) const;

    std::unique_ptr<IsolatedDefaults> m_defaults;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_logPath;
};

void TestGameOverlay::init()
{
    m_defaults = std::make_unique<IsolatedDefaults>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_logPath = m_dir->filePath("overlay.log");
    // The variable stays set after the test; the next init overwrites it.
    qputenv("QUIB_DUMMY_OVERLAY_LOG", m_logPath.toUtf8());
}

void TestGameOverlay::cleanup()
{
    m_dir.reset();
    m_defaults.reset();
}

QStringList TestGameOverlay::log() const
{
    QFile f(m_logPath);
    // A log that does not exist yet counts as empty, so callers can poll before the child has
    // written.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList TestGameOverlay::linesStartingWith(const QString& word) const
{
    // The trailing space makes the word match whole. It goes into the pattern unescaped, so
    // callers pass plain words.
    return log().filter(QRegularExpression(QStringLiteral("^") + word + QStringLiteral(" ")));
}

void TestGameOverlay::followsTheKey_data()
{
    QTest::addColumn<QJsonValue>("value"); // undefined: the key is absent
    QTest::addColumn<bool>("playing");
    QTest::addColumn<bool>("runs");

    // The overlay is on by default: an absent key counts as true.
    QTest::newRow("never written") << QJsonValue(QJsonValue::Undefined) << true << true;
    QTest::newRow("true") << QJsonValue(true) << true << true;
    QTest::newRow("false") << QJsonValue(false) << true << false;
    // Numbers count as off at 0 and on at 2. The text "false" in a later row is still on, as it is
    // not a boolean.
    QTest::newRow("number 0") << QJsonValue(0) << true << false;
    QTest::newRow("number 2") << QJsonValue(2) << true << true;
    QTest::newRow("text") << QJsonValue("false") << true << true;
    QTest::newRow("not playing") << QJsonValue(true) << false << false;
    QTest::newRow("not playing, never written") << QJsonValue(QJsonValue::Undefined) << false << false;
}

void TestGameOverlay::followsTheKey()
{
    QFETCH(QJsonValue, value);
    QFETCH(bool, playing);
    QFETCH(bool, runs);

    m_defaults->store().setValue("gameOverlay", value);
    GameOverlay overlay(DUMMY_OVERLAY, markPath);
    overlay.update(playing);
    if (runs) {
        QVERIFY(overlay.processId() > 0);
        // A pid alone shows that a process was started; the log line shows that the program itself
        // got to run.
        QTRY_COMPARE(linesStartingWith("start").size(), 1);
        finish(overlay);
    } else {
        QCOMPARE(overlay.processId(), 0);
        // A later tick in the same state starts nothing either.
        overlay.update(playing);
        QCOMPARE(overlay.processId(), 0);
    }
}

void TestGameOverlay::startsOnceAndKeepsIt()
{
    GameOverlay overlay(DUMMY_OVERLAY, markPath);
    overlay.update(true);
    const qint64 pid = overlay.processId();
    QVERIFY(pid > 0);
    QTRY_COMPARE(linesStartingWith("start").size(), 1);
    // One argument, the mark image's path, spaces and all.
    QCOMPARE(log().first(), QStringLiteral("start %1 1 %2").arg(pid).arg(markPath));
    // Its output goes nowhere.
    const QString fds = QStringLiteral("/proc/%1/fd/").arg(pid);
    // Descriptors 1 and 2 are standard output and error. The start line has been seen, so the
    // program already runs with its final ones.
    QCOMPARE(QFileInfo(fds + "1").symLinkTarget(), QStringLiteral("/dev/null"));
    QCOMPARE(QFileInfo(fds + "2").symLinkTarget(), QStringLiteral("/dev/null"));

    for (int tick = 0; tick < 3; ++tick) {
        overlay.update(true);
        QCOMPARE(overlay.processId(), pid);
    }
    finish(overlay);
    // Every process it started has ended and logged by now.
    QCOMPARE(linesStartingWith("start").size(), 1);
}

void TestGameOverlay::startsAgainAfterItDied()
{
    GameOverlay overlay(DUMMY_OVERLAY, markPath);
    overlay.update(true);
    const qint64 first = overlay.processId();
    QTRY_COMPARE(linesStartingWith("start").size(), 1);

    // SIGKILL cannot be caught, so the child dies without a term line, as in a crash.
    QCOMPARE(::kill(pid_t(first), SIGKILL), 0);
    // Waiting runs the event loop, which lets the overlay notice the death. Only the next update
    // starts a new process.
    QTRY_COMPARE(overlay.processId(), 0);
    overlay.update(true);
    const qint64 second = overlay.processId();
    QVERIFY(second > 0);
    QVERIFY(second != first);
    QTRY_COMPARE(linesStartingWith("start").size(), 2);
    QVERIFY(alive(second));
    finish(overlay);
}

void TestGameOverlay::terminatesWhenNoLongerWanted_data()
{
    QTest::addColumn<bool>("stillPlaying"); // true: the key is turned off instead

    QTest::newRow("game over") << false;
    QTest::newRow("overlay turned off") << true;
}

void TestGameOverlay::terminatesWhenNoLongerWanted()
{
    QFETCH(bool, stillPlaying);

    GameOverlay overlay(DUMMY_OVERLAY, markPath);
    overlay.update(true);
    const qint64 pid = overlay.processId();
    QTRY_COMPARE(linesStartingWith("start").size(), 1);

    // In the other row the key stays absent and so counts as on, which leaves the end of the game
    // as the only reason to stop.
    if (stillPlaying)
        m_defaults->store().set("gameOverlay", false);
    overlay.update(stillPlaying);
    // The pid is given up at once, although the process may still be on its way out; hence the
    // waits on the saved pid below.
    QCOMPARE(overlay.processId(), 0);
    // Ended by the terminate signal, not killed.
    QTRY_COMPARE(linesStartingWith("term"), QStringList{QStringLiteral("term %1").arg(pid)});
    QTRY_VERIFY(!alive(pid));

    // Further ticks that do not want it start nothing.
    overlay.update(stillPlaying);
    QCOMPARE(overlay.processId(), 0);
    QCOMPARE(linesStartingWith("start").size(), 1);

    // Wanted again: a new one.
    m_defaults->store().remove("gameOverlay");
    // With the key absent again the default applies, so both rows start a new process.
    overlay.update(true);
    QVERIFY(overlay.processId() > 0);
    QTRY_COMPARE(linesStartingWith("start").size(), 2);
    finish(overlay);
}

void TestGameOverlay::missingProgram_data()
{
    QTest::addColumn<QString>("program"); // "<plain file>": an existing file without execute rights

    QTest::newRow("no such file") << "/nonexistent/quib-overlay";
    QTest::newRow("not executable") << "<plain file>";
    // A bare name is not looked up anywhere; it counts as missing.
    QTest::newRow("relative path") << "quib-dummy-overlay";
    // Folders usually carry execute rights, so those rights alone must not make a path a program.
    QTest::newRow("a folder") << "/tmp";
}

void TestGameOverlay::missingProgram()
{
    QFETCH(QString, program);
    // Row data is built before init creates the folder, so the row holds a marker and the real
    // path is filled in here.
    if (program == "<plain file>") {
        program = m_dir->filePath("quib-overlay");
        QFile f(program);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        // The content is a valid script, so the missing execute right is all that stands in the
        // way.
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    }

    GameOverlay overlay(program, markPath);
    // Repeated ticks must each pass quietly, without a process left behind by a failed start.
    for (int tick = 0; tick < 3; ++tick) {
        overlay.update(true);
        QCOMPARE(overlay.processId(), 0);
    }
    // Stopping with nothing running is allowed and changes nothing.
    overlay.update(false);
    QCOMPARE(overlay.processId(), 0);
}

QUIB_TEST_MAIN(TestGameOverlay)
#include "tst_gameoverlay.moc"
