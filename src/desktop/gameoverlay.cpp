/*
 * Keeps one child process in step with a yes-or-no answer worked out afresh on each update(). The
 * process handle is the only state that changes, so a child that ended by itself is started again
 * by the next update that still wants it. Starting and stopping do not wait for the process:
 * signals tidy up the handles later.
 */
#include "gameoverlay.h"

#include "overlaymark.h"
#include "platform/preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonValue>
#include <QProcess>

namespace {
const QString programName = QStringLiteral("quib-overlay");
} // namespace

GameOverlay& GameOverlay::shared()
{
    static GameOverlay* instance = new GameOverlay(defaultProgram(), overlayMarkPath());
    return *instance;
}

QString GameOverlay::defaultProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(programName);
}

GameOverlay::GameOverlay(QString program, QString markImage, QObject* parent)
    : QObject(parent), m_program(std::move(program)), m_markImage(std::move(markImage))
{
}

void GameOverlay::update(bool playing)
{
    if (!wanted(playing)) {
        stop();
        return;
    }
    if (!running())
        start();
}

qint64 GameOverlay::processId() const
{
    return running() ? m_proc->processId() : 0;
}

bool GameOverlay::wanted(bool playing) const
{
    if (!playing)
        return false;
    // A missing value, or one of another type such as the text "false", leaves the overlay on.
    const QJsonValue v = UserDefaults::standard().value(Prefs::gameOverlay.key);
    const bool off = (v.isBool() && !v.toBool()) || (v.isDouble() && v.toDouble() == 0);
    return !off;
}

bool GameOverlay::running() const
{
    return m_proc && m_proc->state() != QProcess::NotRunning;
}

void GameOverlay::start()
{
    const QFileInfo program(m_program);
    if (!program.isAbsolute() || !program.isFile() || !program.isExecutable())
        return;

    // An old handle is only dropped here once its process has ended.
    if (m_proc)
        m_proc->deleteLater();

    auto* proc = new QProcess(this);
    proc->setProgram(m_program);
    proc->setArguments({m_markImage});
    proc->setStandardOutputFile(QProcess::nullDevice());
    proc->setStandardErrorFile(QProcess::nullDevice());
    // A process that failed to start never emits finished, so its handle is let go of here. The
    // comparison spares a newer process that has taken its place in m_proc.
    connect(proc, &QProcess::errorOccurred, proc, [this, proc](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        if (m_proc == proc)
            m_proc = nullptr;
        proc->deleteLater();
    });
    m_proc = proc;
    proc->start();
}

void GameOverlay::stop()
{
    if (!m_proc)
        return;
    QProcess* proc = m_proc;
    // Cleared before the process has ended, so running() is false at once and a following update
    // can start a new one beside it.
    m_proc = nullptr;
    if (proc->state() == QProcess::NotRunning) {
        proc->deleteLater();
        return;
    }
    // Deleting a running QProcess would kill and wait for it: let it go once it has ended.
    connect(proc, &QProcess::finished, proc, &QObject::deleteLater);
    proc->terminate();
}
