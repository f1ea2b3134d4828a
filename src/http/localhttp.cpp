#include "localhttp.h"

#include "http/streamsocket.h"

#include <sys/socket.h>

namespace {

// Whether bytes wait in the system for a connection that the event loop has not seen yet.
bool bytesPending(const StreamSocket& socket)
{
    char byte;
    return ::recv(socket.descriptor(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

} // namespace

HttpExchange::HttpExchange(LocalHttp& http, QByteArray request, bool bodyless, qsizetype maxBody,
                           int deadlineMs)
    : QObject(&http), m_http(http), m_request(std::move(request)), m_parser(bodyless, maxBody)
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

void HttpExchange::start(std::function<bool(int)> admit)
{
    m_admit = std::move(admit);
    m_socket = m_http.open();
    if (!m_socket) {
        // Nothing to connect to: it fails on the next turn of the event loop, as a
        // refused connection would.
        QMetaObject::invokeMethod(this, &HttpExchange::abort, Qt::QueuedConnection);
        return;
    }
    // The socket holds at most a slice; the rest waits in the system until it is read.
    m_socket->setReadLimit(LocalHttp::sliceBytes);
    connect(m_socket, &StreamSocket::readyRead, this, &HttpExchange::onReadable);
    connect(m_socket, &StreamSocket::closed, this, &HttpExchange::onClosed);
    if (m_admit) {
        // Who is at the other end is known only once the connection is made.
        connect(m_socket, &StreamSocket::connected, this, &HttpExchange::onConnected);
        return;
    }
    // Waits in the socket until the connection is made.
    m_socket->write(m_request);
    m_written = true;
}

void HttpExchange::onConnected()
{
    if (!m_running || !m_socket || sender() != m_socket)
        return;
    if (!m_admit(m_socket->descriptor())) {
        m_peerRefused = true;
        dropSocket();
        finish(false);
        return;
    }
    m_socket->write(m_request);
    m_written = true;
}

void HttpExchange::onReadable()
{
    m_readQueued = false;
    if (!m_running || !m_socket || (sender() && sender() != m_socket))
        return;
    if (!m_written || m_socket->bytesToWrite() > 0) {
        // Whatever this is, it was sent before the service had the whole request.
        dropSocket();
        finish(false);
        return;
    }
    const qint64 workBefore = m_parser.work();
    StreamSocket* const socket = m_socket;
    m_parser.feedFrom([socket](char* into, qint64 most) { return socket->read(into, most); },
                      LocalHttp::sliceBytes);
    m_largestSlice = std::max(m_largestSlice, m_parser.work() - workBefore);
    if (m_parser.state() == HttpResponseParser::State::reading) {
        // The rest of a flood waits for the next turn, after whatever else is due.
        if (m_socket->bytesAvailable() > 0 && !m_readQueued) {
            m_readQueued = true;
            QMetaObject::invokeMethod(this, &HttpExchange::onReadable, Qt::QueuedConnection);
        }
        return;
    }
    // A second reply behind the answer: the service answers something this client did
    // not ask on this connection, and which of the two is ours cannot be told.
    const bool behind = m_parser.hasExtra() || m_socket->bytesAvailable() > 0 || bytesPending(*m_socket);
    dropSocket();
    finish(m_parser.complete() && !behind);
}

void HttpExchange::onClosed()
{
    StreamSocket* const closed = m_socket;
    if (!m_running || !closed || sender() != closed)
        return;
    // What came before the close is read first; it may be the whole answer.
    while (m_running && m_socket == closed && closed->bytesAvailable() > 0)
        onReadable();
    if (!m_running)
        return;
    dropSocket();
    m_parser.closed();
    finish(m_parser.complete());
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
    m_socket->close();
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
                              const QByteArray& body, int deadlineMs, qsizetype maxBody, PeerCheck admit)
{
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\nHost: " + m_hostHeader + "\r\n";
    for (const auto& [name, value] : headers)
        request += name + ": " + value + "\r\n";
    if (!body.isEmpty() || (method != "GET" && method != "HEAD"))
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    request += "Connection: close\r\n\r\n" + body;
    auto* exchange = new HttpExchange(*this, std::move(request), method == "HEAD", maxBody, deadlineMs);
    exchange->start(std::move(admit));
    return exchange;
}

void LocalHttp::abortAll()
{
    const auto exchanges = findChildren<HttpExchange*>(Qt::FindDirectChildrenOnly);
    for (HttpExchange* exchange : exchanges)
        exchange->abort();
}

StreamSocket* LocalHttp::open()
{
    if (m_port == 0)
        return nullptr;
    return StreamSocket::connectTcp(m_host, m_port, this);
}
