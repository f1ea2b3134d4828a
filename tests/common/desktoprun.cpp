#include "common/desktoprun.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace quib::tests {
namespace {

// The processes of session `sid` that still run (a zombie waits only for its parent).
QList<pid_t> sessionMembers(pid_t sid)
{
    QList<pid_t> members;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid pgrp session ...": the name may hold spaces and brackets.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 3 && fields[0] != "Z" && fields[3].toInt() == sid)
            members << pid;
    }
    return members;
}

// Kills everything that runs in the session `sid` led by a process this run started: its
// process group at once, then whatever moved to a group of its own inside the session.
// Returns the names of the members found after the group went.
QStringList killSession(pid_t sid)
{
    // Never 0 or 1: those would name our own group or every process.
    if (sid <= 1)
        return {};
    ::kill(-sid, SIGKILL);
    QStringList strays;
    for (int round = 0; round < 10; ++round) {
        const QList<pid_t> members = sessionMembers(sid);
        if (members.isEmpty())
            break;
        for (const pid_t pid : members) {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
            if (comm.open(QIODevice::ReadOnly))
                strays << QString::fromLocal8Bit(comm.readAll().trimmed());
            ::kill(pid, SIGKILL);
        }
    }
    strays.removeDuplicates();
    return strays;
}

// A process in a session of its own, so that it and all it starts can be stopped as one.
// It is told to end when this program dies without stopping it (killed by ctest).
void startLeading(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.setChildProcessModifier([] {
        ::setsid();
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    process.start(program, arguments);
}

void pass(const QByteArray& output)
{
    if (output.isEmpty())
        return;
    std::fwrite(output.constData(), 1, size_t(output.size()), stdout);
    std::fflush(stdout);
}

// The virtual display, up for as long as the object lives.
class Display
{
public:
    Display(const QString& xvfb, QSize screen, const QDeadlineTimer& deadline)
    {
        // The server picks a free display itself and names it: two runs at once never race
        // for one number.
        startLeading(m_server, xvfb,
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                      QStringLiteral("0"),
                      QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_server.waitForStarted())
            return;
        // Kept: once the server has ended, the process forgets its id.
        m_pid = pid_t(m_server.processId());
        QByteArray out;
        while (!out.contains('\n') && !deadline.hasExpired() && m_server.state() == QProcess::Running) {
            m_server.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
            out += m_server.readAllStandardOutput();
        }
        if (out.contains('\n'))
            m_number = QString::fromLatin1(out.trimmed());
    }

    ~Display()
    {
        if (m_pid <= 0)
            return;
        // Asked first, so the server removes its socket and lock; made to, when it does not.
        if (m_server.state() == QProcess::Running) {
            m_server.terminate();
            m_server.waitForFinished(5000);
        }
        killSession(m_pid);
        m_server.waitForFinished(5000);
    }

    // ":N", empty when the server did not come up.
    QString name() const { return m_number.isEmpty() ? QString() : u':' + m_number; }
    QString errors() { return QString::fromLocal8Bit(m_server.readAllStandardError()); }

private:
    QProcess m_server;
    pid_t m_pid = 0;
    QString m_number;
};

} // namespace

void runOnVirtualDesktop(const DesktopRun& run)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString session = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    if (xvfb.isEmpty() || session.isEmpty()) {
        QTest::qSkip("no Xvfb or dbus-run-session here", __FILE__, __LINE__);
        return;
    }
    const auto limitText = QStringLiteral("%1 s").arg(run.limit.count() / 1000.0);
    const QDeadlineTimer deadline(run.limit);
    Display display(xvfb, run.screen, deadline);
    if (display.name().isEmpty()) {
        const QString why = QStringLiteral("the virtual display did not come up within %1: %2")
                                .arg(limitText, display.errors());
        QTest::qFail(qPrintable(why), __FILE__, __LINE__);
        return;
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    for (const QString& pair : run.environment)
        env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    startLeading(child, session, QStringList{QStringLiteral("--")} + run.command);
    if (!child.waitForStarted()) {
        QTest::qFail(qPrintable(QStringLiteral("dbus-run-session did not start: ") + child.errorString()),
                     __FILE__, __LINE__);
        return;
    }
    const pid_t leader = pid_t(child.processId());
    while (child.state() == QProcess::Running && !deadline.hasExpired()) {
        child.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
        pass(child.readAll());
    }
    const bool overran = child.state() == QProcess::Running;
    if (overran) {
        // The test program in the child is asked to end first: Qt Test then prints where it
        // was (the function and, where gdb is at hand, every thread's stack) before it goes.
        const QString self = QFileInfo(run.command.value(0)).canonicalFilePath();
        for (const pid_t pid : sessionMembers(leader))
            if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() == self)
                ::kill(pid, SIGTERM);
        const QDeadlineTimer told(std::chrono::seconds(30));
        while (child.state() == QProcess::Running && !told.hasExpired()) {
            child.waitForReadyRead(int(std::min<qint64>(told.remainingTime(), 1000)));
            pass(child.readAll());
        }
    }
    // Also after a normal end: what the bus started for the child may outlive it.
    const QStringList strays = killSession(leader);
    child.waitForFinished(5000);
    pass(child.readAll());
    if (overran) {
        QString why =
            QStringLiteral("the child on the virtual desktop ran past its limit of %1 and was stopped "
                           "with its bus and all they started; its output so far is above")
                .arg(limitText);
        if (!strays.isEmpty())
            why += QStringLiteral(" (also stopped: %1)").arg(strays.join(QStringLiteral(", ")));
        QTest::qFail(qPrintable(why), __FILE__, __LINE__);
        return;
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        const QString why =
            child.exitStatus() != QProcess::NormalExit
                ? QStringLiteral("the child on the virtual desktop crashed; its output is above")
                : QStringLiteral("the child on the virtual desktop failed (exit code %1); its "
                                 "output is above")
                      .arg(child.exitCode());
        QTest::qFail(qPrintable(why), __FILE__, __LINE__);
    }
}

} // namespace quib::tests
