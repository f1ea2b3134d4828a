#include "localhttp.h"

#include <QNetworkProxy>
#include <QTcpSocket>

HttpExchange::HttpExchange(LocalHttp& http, QByteArray request, bool bodyless, int deadlineMs)
    : QObject(&http), m_http(http), m_request(std::move(request)), m_parser(bodyless)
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
    if (!m_socket)
        m_socket = m_http.open();
    if (!m_socket) {
        // Nothing to connect to: it fails on the next turn of the event loop, as a
        // refused connection would.
        QMetaObject::invokeMethod(this, &HttpExchange::abort, Qt::QueuedConnection);
        return;
    }
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpExchange::onReadable);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpExchange::onClosed);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &HttpExchange::onClosed);
    // While a new connection is still being made, the request waits in its buffer.
    m_socket->write(m_request);
}

void HttpExchange::onReadable()
{
    if (!m_running || sender() != m_socket)
        return;
    const QByteArray bytes = m_socket->readAll();
    m_received = m_received || !bytes.isEmpty();
    m_parser.feed(bytes);
    if (m_parser.state() == HttpResponseParser::State::reading)
        return;
    if (m_parser.complete() && m_parser.keepAlive() && m_parser.extra().isEmpty() &&
        m_socket->state() == QAbstractSocket::ConnectedState) {
        disconnect(m_socket, nullptr, this, nullptr);
        m_http.giveBack(m_socket);
        m_socket = nullptr;
    } else {
        dropSocket();
    }
    finish(m_parser.complete());
}

void HttpExchange::onClosed()
{
    if (!m_running || sender() != m_socket)
        return;
    if (m_socket->bytesAvailable() > 0) {
        onReadable();
        if (!m_running)
            return;
    }
    dropSocket();
    if (m_reused && !m_received && !m_retried) {
        // The service closed the kept connection before this request reached it.
        m_retried = true;
        start(true);
        return;
    }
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
                              const QByteArray& body, int deadlineMs)
{
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\nHost: " + m_hostHeader + "\r\n";
    for (const auto& [name, value] : headers)
        request += name + ": " + value + "\r\n";
    if (!body.isEmpty() || (method != "GET" && method != "HEAD"))
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    request += "\r\n" + body;
    auto* exchange = new HttpExchange(*this, std::move(request), method == "HEAD", deadlineMs);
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
        if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() == 0)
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
    // A connection the service closes while it waits here is dropped.
    const auto drop = [this, socket] {
        m_idle.removeAll(socket);
        disconnect(socket, nullptr, this, nullptr);
        socket->deleteLater();
    };
    connect(socket, &QTcpSocket::disconnected, this, drop);
    connect(socket, &QTcpSocket::errorOccurred, this, drop);
    m_idle.append(socket);
}
