#include "localhttp.h"

#include <QNetworkProxy>
#include <QTcpSocket>

#include <sys/socket.h>

#include <cerrno>

namespace {

// What waits in the system for a connection that the event loop has not seen yet.
enum class Pending { nothing, bytes, closed };

Pending pending(const QTcpSocket& socket)
{
    char byte;
    const ssize_t n = ::recv(int(socket.socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0)
        return Pending::bytes;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? Pending::nothing : Pending::closed;
}

} // namespace

HttpExchange::HttpExchange(LocalHttp& http, QByteArray request, bool bodyless, bool idempotent, qsizetype maxBody,
                           int deadlineMs)
    : QObject(&http), m_http(http), m_request(std::move(request)), m_idempotent(idempotent),
      m_parser(bodyless, maxBody)
{
    if (deadlineMs >= 0) {
        m_deadline.setSingleShot(true);
        m_deadline.setTimerType(deadlineMs < 2000 ? Qt::PreciseTimer : Qt::CoarseTimer);
        connect(&m_deadline, &QTimer::timeout, this, &HttpExchange::abort);
        m_deadline.start(deadlineMs);
    }
}

HttpExchange::~HttpExchange()
{
    dropSocket();
}

void HttpExchange::start(bool fresh)
{
    m_socket = fresh ? nullptr : m_http.takeIdle();
    m_reused = m_socket != nullptr;
    m_sent = 0;
    if (!m_socket)
        m_socket = m_http.open();
    if (!m_socket) {
        // Nothing to connect to: it fails on the next turn of the event loop, as a
        // refused connection would.
        QMetaObject::invokeMethod(this, &HttpExchange::abort, Qt::QueuedConnection);
        return;
    }
    // The socket holds at most a slice; the rest waits in the system until it is read.
    m_socket->setReadBufferSize(LocalHttp::sliceBytes);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpExchange::onWritten);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpExchange::onReadable);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpExchange::onClosed);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &HttpExchange::onClosed);
    // While a new connection is still being made, the request waits in its buffer; on a
    // kept one it goes at once, leaving the least time for anything stale to slip in.
    m_socket->write(m_request);
    if (m_reused)
        m_socket->flush();
}

void HttpExchange::onWritten(qint64 bytes)
{
    if (sender() == m_socket)
        m_sent += bytes;
}

void HttpExchange::onReadable()
{
    m_readQueued = false;
    if (!m_running || !m_socket || (sender() && sender() != m_socket))
        return;
    if (m_sent < m_request.size()) {
        // Whatever this is, it was sent before the service had the whole request.
        dropSocket();
        if (!retryFresh())
            finish(false);
        return;
    }
    const QByteArray bytes = m_socket->read(LocalHttp::sliceBytes);
    m_received = m_received || !bytes.isEmpty();
    const qint64 workBefore = m_parser.work();
    m_parser.feed(bytes);
    m_largestSlice = std::max(m_largestSlice, m_parser.work() - workBefore);
    if (m_parser.state() == HttpResponseParser::State::reading) {
        // The rest of a flood waits for the next turn, after whatever else is due.
        if (m_socket->bytesAvailable() > 0 && !m_readQueued) {
            m_readQueued = true;
            QMetaObject::invokeMethod(this, &HttpExchange::onReadable, Qt::QueuedConnection);
        }
        return;
    }
    const bool more =
        m_parser.hasExtra() || m_socket->bytesAvailable() > 0 || pending(*m_socket) == Pending::bytes;
    if (m_parser.complete() && m_parser.keepAlive() && !more && m_socket->state() == QAbstractSocket::ConnectedState) {
        disconnect(m_socket, nullptr, this, nullptr);
        m_http.giveBack(m_socket);
        m_socket = nullptr;
        finish(true);
        return;
    }
    dropSocket();
    // On a kept connection, a reply with more behind it may be a late one ahead of the
    // answer: which is which cannot be told.
    if (m_parser.complete() && more && m_reused) {
        if (!retryFresh())
            finish(false);
        return;
    }
    finish(m_parser.complete());
}

void HttpExchange::onClosed()
{
    QTcpSocket* const closed = m_socket;
    if (!m_running || !closed || sender() != closed)
        return;
    // What came before the close is read first; it may be the whole answer, or make the
    // exchange go again on a new connection.
    while (m_socket == closed && closed->bytesAvailable() > 0) {
        onReadable();
        if (!m_running || m_socket != closed)
            return;
    }
    dropSocket();
    if (!m_received && retryFresh())
        return;
    m_parser.closed();
    finish(m_parser.complete());
}

bool HttpExchange::retryFresh()
{
    // A kept connection can be closed by the service just as a request goes out, before
    // it read any of it. A GET may simply go again; anything else only when none of it
    // left, as the service may already have acted on it.
    if (!m_reused || m_retried || (!m_idempotent && m_sent > 0))
        return false;
    m_retried = true;
    m_received = false;
    m_parser.reset();
    start(true);
    return true;
}

void HttpExchange::abort()
{
    if (!m_running)
        return;
    dropSocket();
    finish(false);
}

void HttpExchange::dropSocket()
{
    if (!m_socket)
        return;
    disconnect(m_socket, nullptr, this, nullptr);
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
}

void HttpExchange::finish(bool answered)
{
    m_running = false;
    m_deadline.stop();
    m_status = answered ? m_parser.status() : 0;
    Q_EMIT finished();
}

LocalHttp::LocalHttp(QUrl base, QObject* parent)
    : QObject(parent), m_host(base.host()), m_port(quint16(base.port(80)))
{
    if (base.scheme() != u"http")
        m_port = 0; // nothing else is spoken here: every exchange fails unanswered
    m_hostHeader = QUrl::toAce(m_host);
    if (m_host.contains(u':'))
        m_hostHeader = '[' + m_host.toLatin1() + ']';
    m_hostHeader += ':' + QByteArray::number(m_port);
}

LocalHttp::~LocalHttp()
{
    abortAll();
}

HttpExchange* LocalHttp::send(const QByteArray& method, const QByteArray& target, const Headers& headers,
                              const QByteArray& body, int deadlineMs, qsizetype maxBody)
{
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\nHost: " + m_hostHeader + "\r\n";
    for (const auto& [name, value] : headers)
        request += name + ": " + value + "\r\n";
    if (!body.isEmpty() || (method != "GET" && method != "HEAD"))
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    request += "\r\n" + body;
    const bool idempotent = method == "GET" || method == "HEAD";
    auto* exchange = new HttpExchange(*this, std::move(request), method == "HEAD", idempotent, maxBody, deadlineMs);
    exchange->start();
    return exchange;
}

void LocalHttp::abortAll()
{
    const auto exchanges = findChildren<HttpExchange*>(Qt::FindDirectChildrenOnly);
    for (HttpExchange* exchange : exchanges)
        exchange->abort();
}

QTcpSocket* LocalHttp::takeIdle()
{
    while (!m_idle.isEmpty()) {
        QPointer<QTcpSocket> socket = m_idle.takeLast();
        if (!socket)
            continue;
        disconnect(socket, nullptr, this, nullptr);
        if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() == 0 &&
            pending(*socket) == Pending::nothing)
            return socket;
        socket->abort();
        socket->deleteLater();
    }
    return nullptr;
}

QTcpSocket* LocalHttp::open()
{
    if (m_port == 0)
        return nullptr;
    auto* socket = new QTcpSocket(this);
    socket->setProxy(QNetworkProxy::NoProxy);
    socket->connectToHost(m_host, m_port);
    return socket;
}

void LocalHttp::giveBack(QTcpSocket* socket)
{
    if (m_idle.size() >= maxIdle) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // A connection the service closes while it waits here is dropped, and so is one on
    // which anything arrives: that can be no answer to a request still to come.
    const auto drop = [this, socket] {
        m_idle.removeAll(socket);
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        socket->deleteLater();
    };
    connect(socket, &QTcpSocket::readyRead, this, drop);
    connect(socket, &QTcpSocket::disconnected, this, drop);
    connect(socket, &QTcpSocket::errorOccurred, this, drop);
    m_idle.append(socket);
}
