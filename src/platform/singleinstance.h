#pragma once
// One running client per user. The running client holds a kernel lock (flock) on a file
// next to its local socket, in a folder only the user can use; a second launch asks it
// over the socket to raise its window and leaves. The lock is held by the open file for
// the life of the process and the kernel drops it however the process ends, so a lock
// file left behind (whatever PID it names) never keeps a new run out. Which one runs is
// decided by the lock alone, never by how fast the first answers, and only a peer of the
// same user is listened to.

#include <QList>
#include <QObject>
#include <QString>

#include <sys/types.h>

class StreamListener;
class StreamSocket;

class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    // Where the lock and the socket live: $XDG_RUNTIME_DIR when it is the user's own
    // private folder, else "quib-<uid>" in the temporary folder, made private to the user.
    // Empty when neither is safe to use; `why` then says what is wrong.
    static QString runtimeFolder(QString* why = nullptr);
    // A real folder (not a symbolic link) owned by `uid` that no one else may enter.
    static bool isPrivateFolder(const QString& path, uid_t uid, QString* why = nullptr);
    // Whether the process at the other end of a connected local socket runs as `uid`.
    static bool peerIs(qintptr socketDescriptor, uid_t uid);
    // The socket in the runtime folder; empty when there is no safe folder.
    static QString defaultName(QString* why = nullptr);

    explicit SingleInstance(QString name = defaultName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Start {
        Running,   // this run is the one instance and listens for later launches
        Raised,    // the running instance answered and raises its window: leave
        Unanswered // another run holds the lock but did not answer in time: leave
    };
    // Takes the lock and listens, or hands off to the run that holds it. Anything that
    // keeps the guard from working (no safe folder, no lock file) lets this run start
    // alone, with the reason in why().
    Start start(int timeoutMs = 1500);
    // Why the last start() ran unguarded or did not get an answer; empty when all went well.
    QString why() const { return m_why; }

    // Asks the instance on the socket to raise its window; true when it answered.
    bool handOff(int timeoutMs = 1500);
    // Takes the lock, then listens. False only when another live run holds the lock. A
    // socket or lock file left behind by an earlier run is replaced.
    bool listen();
    // The lock file beside the socket.
    QString lockPath() const { return m_name + QStringLiteral(".lock"); }
    QString name() const { return m_name; }
    // The user whose peers are trusted; tests pretend to be someone else.
    void setOwner(uid_t uid) { m_owner = uid; }

    // A flood of connections (only the user can make one) is bounded rather than refused:
    // each turn of the event loop accepts a few, the rest wait in the system's backlog. A
    // peer whose line is there when it is accepted is answered at once, one that has hung
    // up goes at once; of those still silent at most maxPeers are kept, the oldest going
    // first (what it has sent by then is still heard); a peer that has not sent its line
    // in peerIdleMs() is dropped.
    static constexpr int acceptsPerTurn = 8;
    static constexpr int maxPeers = 16;
    int peerIdleMs() const { return m_peerIdleMs; }
    // Tests hold idle peers longer or drop them sooner.
    void setPeerIdleMs(int ms) { m_peerIdleMs = ms; }
    // One turn's share of the waiting connections, as the listener runs it; how many.
    int acceptPending();
    // Peers accepted and not yet answered or dropped.
    int peerCount() const { return int(m_peers.size()); }

Q_SIGNALS:
    void raiseRequested();

private:
    enum class Lock { Taken, Held, Failed };
    Lock takeLock();
    void release();
    void drop(StreamSocket* peer);

    QString m_name;
    QString m_why;
    uid_t m_owner;
    int m_lockFd = -1;
    StreamListener* m_server = nullptr;
    QList<StreamSocket*> m_peers; // oldest first
    int m_peerIdleMs = 500;
};
