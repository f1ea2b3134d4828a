#pragma once
// One running client per user. The running client holds a lock file next to its local
// socket in the user's own runtime folder; a second launch asks it over the socket to
// raise its window and exits. Which one runs is decided by the lock alone, never by how
// fast the first answers: a busy client that does not answer in time keeps running alone.

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // The user's own socket name: in the runtime folder, which only the user can enter.
    static QString defaultName();

    explicit SingleInstance(QString name = defaultName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Asks a running instance to raise its window; true when one answered.
    bool handOff(int timeoutMs = 1500);
    // Becomes the running instance: takes the lock, then listens. False only when another
    // running client holds the lock (then this launch must leave). A socket left behind by
    // a crashed run is replaced; a lock left behind by one is taken over.
    bool listen();
    // The lock file beside the socket.
    QString lockPath() const { return m_name + QStringLiteral(".lock"); }

    QString name() const { return m_name; }

Q_SIGNALS:
    void raiseRequested();

private:
    void onConnection();

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
