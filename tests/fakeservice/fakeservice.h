#pragma once
// A scriptable fake of the local service over real HTTP on loopback.
//
// Routes answer with a fixed reply or a handler; one-shot replies queued for a route
// are used first, in order. Every request is logged with its headers and body. With a
// token set, a request whose X-Quib-Token differs gets 401.

#include "http/endpoints.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <optional>

class QTcpSocket;

class FakeService : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QString path;                         // path and query as sent
        QMap<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray body;

        QString route() const { return path.section(u'?', 0, 0); }
        bool hasHeader(const QByteArray& name) const { return headers.contains(name.toLower()); }
        QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    };

    struct Reply
    {
        int status = 200;
        QByteArray body;
        int delayMs = 0;
        bool hang = false; // never answer (the connection stays open)
        bool hold = false; // kept until the test releases it (release())
        bool cut = false;  // the connection closes before the body it announced is complete
        bool drop = false; // the connection closes without a byte of answer
        QByteArray contentType = "application/json";
        QList<std::pair<QByteArray, QByteArray>> headers; // further header lines

        // A redirect to `location`.
        static Reply redirect(int status, const QByteArray& location)
        {
            Reply r;
            r.status = status;
            r.headers.append({"Location", location});
            return r;
        }

        static Reply json(QByteArray body, int status = 200)
        {
            Reply r;
            r.status = status;
            r.body = std::move(body);
            return r;
        }
        static Reply never()
        {
            Reply r;
            r.hang = true;
            return r;
        }
        // As a server closes a kept connection whose idle time ran out just as a request came.
        static Reply dropped()
        {
            Reply r;
            r.drop = true;
            return r;
        }
        static Reply held(Reply r)
        {
            r.hold = true;
            return r;
        }
        static Reply cutShort(QByteArray body)
        {
            Reply r = json(std::move(body));
            r.cut = true;
            return r;
        }
    };

    using Handler = std::function<Reply(const Request&)>;

    explicit FakeService(QObject* parent = nullptr);
    ~FakeService() override;

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port = 0);
    quint16 port() const { return m_server.serverPort(); }
    QUrl baseUrl() const;

    // Empty token: no check.
    void setToken(const QByteArray& token) { m_token = token; }
    // Keeps a connection open for the client's next request, as a server normally does.
    // Off by default: tests then see each request on its own connection.
    void setKeepAlive(bool keep) { m_keepAlive = keep; }
    // Connections the client has opened so far.
    int connectionCount() const { return m_connections; }

    // A path without "?" matches any query; with one it matches exactly.
    void on(const QByteArray& method, const QString& path, Reply reply);
    void on(const QByteArray& method, const QString& path, Handler handler);
    void queue(const QByteArray& method, const QString& path, Reply reply);
    // The same by the client's own entry, so a route is named as the client names it; a
    // query, where given, must then match exactly.
    void on(const Endpoint& e, Reply reply) { on(e.method, e.target(), std::move(reply)); }
    void on(const Endpoint& e, Handler handler) { on(e.method, e.target(), std::move(handler)); }
    void on(const Endpoint& e, const QString& query, Reply reply)
    {
        on(e.method, e.target(query), std::move(reply));
    }
    void on(const Endpoint& e, const QString& query, Handler handler)
    {
        on(e.method, e.target(query), std::move(handler));
    }
    void queue(const Endpoint& e, Reply reply) { queue(e.method, e.target(), std::move(reply)); }
    void queue(const Endpoint& e, const QString& query, Reply reply)
    {
        queue(e.method, e.target(query), std::move(reply));
    }
    // Forgets every route; requests then get 404. An owner of handlers that capture it
    // calls this before it goes away.
    void clearRoutes() { m_routes.clear(); }
    // Asked before the routes: a reply it gives is sent instead of theirs.
    void setOverride(std::function<std::optional<Reply>(const Request&)> override)
    {
        m_override = std::move(override);
    }
    // Sees every reply a route gives before it goes out, and may change it.
    void setReplyFilter(std::function<void(const Request&, Reply&)> filter) { m_filter = std::move(filter); }

    QList<Request> requests() const { return m_requests; }
    QList<Request> requests(const QByteArray& method, const QString& route) const;
    int count(const QByteArray& method, const QString& route) const
    {
        return int(requests(method, route).size());
    }
    QList<Request> requests(const Endpoint& e) const { return requests(e.method, e.target()); }
    int count(const Endpoint& e) const { return count(e.method, e.target()); }
    void clearRequests() { m_requests.clear(); }

    // Replies marked hold wait here, in arrival order, until released; a test answers
    // them in any order it likes.
    int heldCount() const { return int(m_held.size()); }
    // The request whose reply is held at `index`.
    Request heldRequest(int index) const { return m_held.at(index).request; }
    // Sends the held reply at `index` and forgets it.
    void release(int index = 0);
    // Requests whose replies are kept back (held, or never sent) on connections that are
    // still open: the client waits on them until the test acts.
    int keptCount() const;

Q_SIGNALS:
    void requestReceived(const FakeService::Request& request);

private:
    void onConnection();
    void onReadable(QTcpSocket* socket);
    void handle(QTcpSocket* socket, const Request& request);
    void write(QTcpSocket* socket, const Reply& reply) const;

    struct Route
    {
        QByteArray method;
        QString path;
        Handler handler;
        QList<Reply> queued;
    };
    Route& routeFor(const QByteArray& method, const QString& path);

    QTcpServer m_server;
    QByteArray m_token;
    QList<Route> m_routes;
    std::function<std::optional<Reply>(const Request&)> m_override;
    std::function<void(const Request&, Reply&)> m_filter;
    QList<Request> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    struct Held
    {
        QPointer<QTcpSocket> socket;
        Request request;
        Reply reply;
    };
    QList<Held> m_held;
    bool m_keepAlive = false;
    int m_connections = 0;
    QList<QPointer<QTcpSocket>> m_hung;
};

// Replies are rows of data-driven tests.
Q_DECLARE_METATYPE(FakeService::Reply)
