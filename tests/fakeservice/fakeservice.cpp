/*
 * Reads HTTP requests from loopback sockets, picks a reply for each and writes it at once, later
 * or not at all. Bytes gather per socket in onReadable(), which cuts out complete requests and
 * passes them to handle(); that logs the request, chooses the reply and either sends it through
 * write() or keeps it back. Everything runs on the event loop, so no request is served until the
 * loop runs.
 */
#include "fakeservice.h"

#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

FakeService::FakeService(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeService::onConnection);
}

FakeService::~FakeService() = default;

bool FakeService::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

QUrl FakeService::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

// Finds or creates the one entry for a method and path, so on() replaces a handler but leaves
// queued replies in place. The reference holds only until the route list next changes.
FakeService::Route& FakeService::routeFor(const QByteArray& method, const QString& path)
{
    for (Route& r : m_routes)
        if (r.method == method && r.path == path)
            return r;
    m_routes.append(Route{method, path, {}, {}});
    return m_routes.last();
}

void FakeService::on(const QByteArray& method, const QString& path, Reply reply)
{
    routeFor(method, path).handler = [reply](const Request&) { return reply; };
}

void FakeService::on(const QByteArray& method, const QString& path, Handler handler)
{
    routeFor(method, path).handler = std::move(handler);
}

void FakeService::queue(const QByteArray& method, const QString& path, Reply reply)
{
    routeFor(method, path).queued.append(std::move(reply));
}

QList<FakeService::Request> FakeService::requests(const QByteArray& method, const QString& route) const
{
    QList<Request> out;
    for (const Request& r : m_requests)
        if (r.method == method && r.route() == route)
            out.append(r);
    return out;
}

void FakeService::onConnection()
{
    // Takes every connection waiting, since several may have arrived by the time this runs.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        ++m_connections;
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeService::onReadable(QTcpSocket* socket)
{
    QByteArray& buf = m_buffers[socket];
    buf += socket->readAll();
    for (;;) {
        // A request may come in pieces, or several in one read. Incomplete bytes stay in the
        // buffer for the next readyRead, and the loop goes on until no whole request is left.
        const qsizetype headerEnd = buf.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buf.left(headerEnd).split('\n');
        Request req;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        req.method = requestLine.value(0);
        req.path = QString::fromUtf8(requestLine.value(1));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                req.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        // A missing or unreadable length counts as 0, which makes the request end at the blank
        // line.
        const qsizetype length = req.headers.value("content-length", "0").toLongLong();
        if (buf.size() < headerEnd + 4 + length)
            return;
        req.body = buf.mid(headerEnd + 4, length);
        buf.remove(0, headerEnd + 4 + length);
        handle(socket, req);
    }
}

void FakeService::handle(QTcpSocket* socket, const Request& request)
{
    // Logged before the token check, so refused requests show up in requests() too.
    m_requests.append(request);
    Q_EMIT requestReceived(request);

    Reply reply = Reply::json(R"({"error":"not found"})", 404);
    if (!m_token.isEmpty() && request.header("x-quib-token") != m_token) {
        // The token check comes first, so neither the override nor a route sees a refused request.
        reply = Reply::json(R"({"error":"unauthorized"})", 401);
    } else if (std::optional<Reply> instead = m_override ? m_override(request) : std::nullopt) {
        reply = *instead;
    } else {
        Route* exact = nullptr;
        Route* any = nullptr;
        for (Route& r : m_routes) {
            if (r.method != request.method)
                continue;
            if (r.path == request.path)
                exact = &r;
            else if (!r.path.contains(u'?') && r.path == request.route())
                any = &r;
        }
        // An entry matching the query wins over the one for the bare path, with no falling back:
        // once a reply queued for "/a?x=1" is used up and that entry has no handler, the request
        // gets 404 even if "/a" has one.
        Route* route = exact ? exact : any;
        if (route && !route->queued.isEmpty())
            reply = route->queued.takeFirst();
        else if (route && route->handler)
            reply = route->handler(request);
        // Replies from the override, and the 404 for an unknown route, do not pass through the
        // filter.
        if (route && m_filter)
            m_filter(request, reply);
    }

    // The socket is deleted some time after the client disconnects; the guard then turns null, and
    // a late reply is dropped.
    QPointer<QTcpSocket> guard(socket);
    if (reply.drop) {
        socket->disconnectFromHost();
        return;
    }
    if (reply.hang) {
        m_hung.append(guard);
        return;
    }
    if (reply.hold) {
        m_held.append(Held{guard, request, reply});
        return;
    }
    if (reply.delayMs > 0) {
        QTimer::singleShot(reply.delayMs, this, [this, guard, reply] {
            if (guard)
                write(guard, reply);
        });
    } else {
        write(socket, reply);
    }
}

void FakeService::release(int index)
{
    // The index must be in range. Removing an entry moves later ones down by one, and a delay set
    // on the reply is not applied here.
    const Held held = m_held.takeAt(index);
    if (held.socket)
        write(held.socket, held.reply);
}

int FakeService::keptCount() const
{
    const auto open = [](const QPointer<QTcpSocket>& s) {
        return s && s->state() == QAbstractSocket::ConnectedState;
    };
    return int(std::count_if(m_held.begin(), m_held.end(), [&](const Held& h) { return open(h.socket); }) +
               std::count_if(m_hung.begin(), m_hung.end(), open));
}

void FakeService::write(QTcpSocket* socket, const Reply& reply) const
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Fake\r\n";
    if (!reply.body.isEmpty())
        out += "Content-Type: " + reply.contentType + "\r\n";
    for (const auto& [name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    // A cut reply announces more than it sends: a body of 10 bytes is announced as 36. The added
    // 16 keeps the promise too large even for an empty body.
    const qsizetype announced = reply.cut ? reply.body.size() * 2 + 16 : reply.body.size();
    out += "Content-Length: " + QByteArray::number(announced) + "\r\n";
    // A reply cut short can only end with the connection.
    const bool keep = m_keepAlive && !reply.cut;
    out += keep ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    out += reply.body;
    socket->write(out);
    // Bytes already handed to write() still go out before the socket closes.
    if (!keep)
        socket->disconnectFromHost();
}
