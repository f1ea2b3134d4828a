#pragma once
// A byte stream to a peer on this machine (TCP over loopback, or a local socket), driven
// by the event loop of the thread that owns it. The client speaks only to its own
// service and to a second copy of itself, so it needs no name lookup, proxy or
// encryption: this replaces Qt's network library, which loads the system's proxy and
// authentication libraries into every run for nothing.
//
// Writes wait in the socket until the connection is made and the system takes them, at
// most writeSlice bytes per turn of the event loop.
// What arrives is kept until read, up to the read limit; the rest waits in the system.
// `closed` comes once, when the peer hangs up or the connection fails, after everything
// that came before the hang-up has been offered through `readyRead`; `close()` ends the
// stream at once, with no signal.

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

class StreamSocket final : public QObject
{
    Q_OBJECT
public:
    // A connection on its way to `host` (a numeric IPv4 or IPv6 address, or "localhost")
    // and `port`; a name that needs looking up fails as a refused connection does.
    static StreamSocket* connectTcp(const QString& host, quint16 port, QObject* parent = nullptr);
    // A connection on its way to the local socket at `path`.
    static StreamSocket* connectLocal(const QString& path, QObject* parent = nullptr);
    // Takes over a connected descriptor (one a listener accepted).
    StreamSocket(int descriptor, QObject* parent = nullptr);
    ~StreamSocket() override;

    enum class State { connecting, connected, closed };
    State state() const { return m_state; }
    // errno of a failed connection (ECONNREFUSED, ENOENT...); 0 otherwise.
    int error() const { return m_error; }
    int descriptor() const { return m_fd; }

    void write(const QByteArray& bytes);
    // Bytes written but not yet handed to the system.
    qint64 bytesToWrite() const { return m_out.size() - m_sent; }
    // The most bytes handed to the system in one turn of the event loop.
    static constexpr qint64 writeSlice = 64 * 1024;
    // Calls that handed bytes to the system (or tried to), since the socket was made.
    qint64 sendCalls() const { return m_sendCalls; }

    // Bytes received and kept; at most `readLimit` (0: no limit) are kept at once.
    qint64 bytesAvailable() const { return m_in.size(); }
    void setReadLimit(qint64 bytes) { m_readLimit = bytes; }
    QByteArray read(qint64 maxBytes);
    // Copies at most `most` kept bytes into `into`; how many.
    qint64 read(char* into, qint64 most);
    bool canReadLine() const { return m_in.contains('\n'); }
    // Up to and including the first newline, at most `maxBytes`.
    QByteArray readLine(qint64 maxBytes);

    // Takes in what the system holds for the connection now, as the next turn of the
    // event loop would (readyRead, or closed when the peer has hung up); nothing when
    // nothing has come.
    void readWaiting();

    // Ends the connection now; nothing is emitted afterwards.
    void close();

Q_SIGNALS:
    void connected();
    void readyRead();
    void closed();

private:
    // How a non-blocking connection began: its descriptor (-1 when it failed at once),
    // whether it is made already, and the failure.
    struct Begun
    {
        int fd = -1;
        bool made = false;
        int error = 0;
    };
    static Begun beginConnection(int family, const struct sockaddr* address, unsigned length);
    static StreamSocket* begun(const Begun& start, QObject* parent);
    StreamSocket(int descriptor, State state, int error, QObject* parent);
    void onReadable();
    void onWritable();
    void flush();
    void fail(int error);
    void resumeReading();

    int m_fd = -1;
    State m_state = State::closed;
    int m_error = 0;
    QByteArray m_out;
    qint64 m_sent = 0;
    qint64 m_sendCalls = 0;
    QByteArray m_in;
    qint64 m_readLimit = 0;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
};

// Listens on a local socket, reachable by its owner alone (0600 on the socket file), and
// removes the socket file when it goes.
class StreamListener final : public QObject
{
    Q_OBJECT
public:
    explicit StreamListener(QObject* parent = nullptr);
    ~StreamListener() override;
    // False with errorString() when the socket cannot be made (one already there included).
    bool listen(const QString& path);
    QString errorString() const { return m_errorString; }
    // A connection accepted since the last call, as a child of this listener; null when none waits.
    StreamSocket* nextPendingConnection();
    // Removes a socket file left at `path`.
    static void removeServer(const QString& path);

Q_SIGNALS:
    void newConnection();

private:
    int m_fd = -1;
    QString m_path;
    QString m_errorString;
    QSocketNotifier* m_notifier = nullptr;
};
