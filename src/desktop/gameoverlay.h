#pragma once
// Owns the quib-overlay child process: runs it while a game is played through the
// tunnel and the user has not turned the overlay off, and stops it otherwise.

#include <QObject>
#include <QPointer>
#include <QString>

class QProcess;

class GameOverlay final : public QObject
{
    Q_OBJECT
public:
    // Created on first use and never destroyed, so quitting the client leaves the overlay
    // to notice its new parent and end itself.
    static GameOverlay& shared();

    // The overlay program beside the client's own executable; never looked up in PATH.
    static QString defaultProgram();

    // `program` must be an absolute path; `markImage` is handed to it as its one argument.
    GameOverlay(QString program, QString markImage, QObject* parent = nullptr);

    // Called on every tick. Reads "gameOverlay" from the standard defaults each time it is
    // playing: only a stored false (or 0) turns the overlay off.
    void update(bool playing);

    // The running overlay's process id; 0 when none runs.
    qint64 processId() const;

private:
    bool wanted(bool playing) const;
    bool running() const;
    void start();
    void stop();

    QString m_program;
    QString m_markImage;
    QPointer<QProcess> m_proc;
};
