#pragma once
// HTTP/1.1 over loopback to the local service, on the thread that asks. A connection
// left open by the service carries the next request, so long as nothing came on it while
// it waited: bytes on an idle connection, or before a request has gone out whole, can be
// no answer to that request, and end the connection. When the service closes a kept
// connection without answering, only a request that may safely run twice (a GET), or one
// of which no byte left, goes again on a new connection; any other fails, as the service
// may have acted on it. Replies are read a slice at a time, so a flood of bytes leaves the
// thread free between slices, and a reply's end is known from its length, its chunks or
// the close.
//
// Qt's network manager would do the same from a thread of its own, reading each header
// byte with a system call of its own: for a client that polls every few seconds for its
// whole life, that cost more than everything else it does while idle.

#include "httpresponse.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <coroutine>
#include <memory>

class QTcpSocket;
class LocalHttp;

// One request and, once finished() is emitted, its answer.
class HttpExchange : public QObject
{
    Q_OBJECT
public:
    ~HttpExchange() override;
    bool isRunning() const { return m_running; }
    // The answer's status; 0 when no whole answer came (refused, cut short, malformed,
    // past its deadline or aborted).
    int status() const { return m_status; }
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
            *connection = QObject::connect(exchange, &HttpExchange::finished, exchange, [waiting, connection] {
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
    HttpExchange(LocalHttp& http, QByteArray request, bool bodyless, bool idempotent, qsizetype maxBody,
                 int deadlineMs);
    // On a kept connection, or on a new one when `fresh` or none is kept.
    void start(bool fresh = false);
    void onWritten(qint64 bytes);
    void onReadable();
    void onClosed();
    // The kept connection failed before any answer: a new one, when the request may go again.
    bool retryFresh();
    void dropSocket();
    void finish(bool answered);

    LocalHttp& m_http;
    const QByteArray m_request;
    const bool m_idempotent;
    HttpResponseParser m_parser;
    QTcpSocket* m_socket = nullptr;
    qint64 m_sent = 0;       // bytes of the request handed to the system
    bool m_reused = false;   // the connection carried an earlier exchange
    bool m_received = false; // some of the answer has come
    bool m_retried = false;
    bool m_readQueued = false;
    qint64 m_largestSlice = 0;
    bool m_running = true;
    int m_status = 0;
    QTimer m_deadline;
};

class LocalHttp : public QObject
{
    Q_OBJECT
public:
    // `base`: an http:// address; its host and port are where every request goes.
    explicit LocalHttp(QUrl base, QObject* parent = nullptr);
    ~LocalHttp() override;

    using Headers = QList<std::pair<QByteArray, QByteArray>>;
    // Sends a request for `target` (path and query, already encoded). The exchange is a
    // child of this object; the caller deletes it once finished. With a deadline (ms; a
    // negative one is none), the exchange is aborted when it passes. A reply whose body
    // would exceed `maxBody` bytes is no answer, and is read no further.
    HttpExchange* send(const QByteArray& method, const QByteArray& target, const Headers& headers,
                       const QByteArray& body, int deadlineMs,
                       qsizetype maxBody = HttpResponseParser::maxBodyBytes);
    // Aborts every exchange still running.
    void abortAll();

    // Connections kept open between exchanges.
    static constexpr int maxIdle = 4;
    // The most bytes read from a connection in one turn of the event loop.
    static constexpr qint64 sliceBytes = 64 * 1024;

private:
    friend class HttpExchange;
    // An open connection left by an earlier exchange, or none.
    QTcpSocket* takeIdle();
    // A new connection; none when the address is not one this client speaks to.
    QTcpSocket* open();
    void giveBack(QTcpSocket* socket);

    QString m_host;
    quint16 m_port = 0;
    QByteArray m_hostHeader;
    QList<QPointer<QTcpSocket>> m_idle;
};
