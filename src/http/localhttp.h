#pragma once
// HTTP/1.1 over loopback to the local service, on the thread that asks. Every request
// goes on a connection of its own, which ends with its answer: a reply read on a
// connection can only be the answer to the one request sent on it. Kept connections
// would save a loopback handshake per request, but on one of them a late or doubled
// reply that comes just after the next request went out cannot be told from that
// request's answer. Bytes that arrive before the request has gone out whole, or behind
// the whole answer, are no answer either: the service is out of step, and the exchange
// fails. Nothing is ever sent twice. Replies are read a slice at a time, so a flood of
// bytes leaves the thread free between slices, and a reply's end is known from its
// length, its chunks or the close.
//
// Qt's network manager would do the same from a thread of its own, reading each header
// byte with a system call of its own: for a client that polls every few seconds for its
// whole life, that cost more than everything else it does while idle.

#include "httpresponse.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <coroutine>
#include <functional>
#include <memory>

class StreamSocket;
class LocalHttp;

// One request and, once finished() is emitted, its answer.
class HttpExchange final : public QObject
{
    Q_OBJECT
public:
    ~HttpExchange() override;
    bool isRunning() const { return m_running; }
    // The answer's status; 0 when no whole answer came (refused, cut short, malformed,
    // out of step, past its deadline, aborted or not sent to the peer found).
    int status() const { return m_status; }
    // True when the peer check turned the listener down: nothing was sent to it.
    bool peerRefused() const { return m_peerRefused; }
    // True when the answer came, but longer than the caller takes: asking again gets the same.
    bool tooLong() const { return !m_running && m_status == 0 && m_parser.tooLong(); }
    QByteArray header(QByteArrayView lowerName) const { return m_parser.header(lowerName); }
    const QByteArray& body() const { return m_parser.body(); }
    // Ends the exchange now, without an answer; its connection is closed.
    void abort();
    // The most reading work (HttpResponseParser::work) done in one turn of the event loop.
    qint64 largestSlice() const { return m_largestSlice; }

    // `co_await exchange->done()` resumes as soon as it has finished, inside the
    // signal: an exchange aborted while its owner is torn down still resumes its task.
    struct Done
    {
        HttpExchange* exchange;
        bool await_ready() const noexcept { return !exchange->isRunning(); }
        void await_suspend(std::coroutine_handle<> waiting) const
        {
            auto connection = std::make_shared<QMetaObject::Connection>();
            *connection =
                QObject::connect(exchange, &HttpExchange::finished, exchange, [waiting, connection] {
                    QObject::disconnect(*connection);
                    waiting.resume();
                });
        }
        void await_resume() const noexcept {}
    };
    Done done() { return Done{this}; }

Q_SIGNALS:
    void finished();

private:
    friend class LocalHttp;
    HttpExchange(LocalHttp& http, QByteArray request, bool bodyless, qsizetype maxBody, int deadlineMs);
    void start(std::function<bool(int)> admit);
    void onConnected();
    void onWritten(qint64 bytes);
    void onReadable();
    void onClosed();
    void dropSocket();
    void finish(bool answered);

    LocalHttp& m_http;
    const QByteArray m_request;
    HttpResponseParser m_parser;
    StreamSocket* m_socket = nullptr;
    qint64 m_sent = 0;                // bytes of the request handed to the system
    std::function<bool(int)> m_admit; // asked once the connection is made
    bool m_peerRefused = false;
    bool m_written = false; // the request is in the socket
    bool m_readQueued = false;
    qint64 m_largestSlice = 0;
    bool m_running = true;
    int m_status = 0;
    QTimer m_deadline;
};

class LocalHttp final : public QObject
{
    Q_OBJECT
public:
    // `base`: an http:// address; its host and port are where every request goes.
    explicit LocalHttp(QUrl base, QObject* parent = nullptr);
    ~LocalHttp() override;

    using Headers = QList<std::pair<QByteArray, QByteArray>>;
    // Whether the request may go to the peer at the other end of the connected descriptor.
    using PeerCheck = std::function<bool(int descriptor)>;
    // Sends a request for `target` (path and query, already encoded) on a new connection.
    // The exchange is a child of this object; the caller deletes it once finished. With a
    // deadline (ms; a negative one is none), the exchange is aborted when it passes. A
    // reply whose body would exceed `maxBody` bytes is no answer, and is read no further.
    // With `admit`, nothing is written until the connection is made and `admit` agrees;
    // when it does not, the exchange ends unanswered and peerRefused().
    HttpExchange* send(const QByteArray& method, const QByteArray& target, const Headers& headers,
                       const QByteArray& body, int deadlineMs,
                       qsizetype maxBody = HttpResponseParser::maxBodyBytes, PeerCheck admit = {});
    // Aborts every exchange still running.
    void abortAll();

    // The most bytes read from a connection in one turn of the event loop.
    static constexpr qint64 sliceBytes = 64 * 1024;

private:
    friend class HttpExchange;
    // A new connection; none when the address is not one this client speaks to.
    StreamSocket* open();

    QString m_host;
    quint16 m_port = 0;
    QByteArray m_hostHeader;
};
