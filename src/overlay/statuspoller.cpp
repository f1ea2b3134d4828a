#include "statuspoller.h"

#include "platform/servicetoken.h"
#include "platform/systemlog.h"

#include <QJsonDocument>

#include <arpa/inet.h>

namespace overlay {

const QString StatusPoller::defaultApi = QStringLiteral("127.0.0.1:8777");
const QString StatusPoller::defaultTokenPath = QStringLiteral("/Library/Application Support/QUIB/ui-token");

bool StatusPoller::isLoopbackHost(const QString& host)
{
    if (host == u"localhost")
        return true;
    QString bare = host;
    if (bare.startsWith(u'[') && bare.endsWith(u']'))
        bare = bare.mid(1, bare.size() - 2);
    const QByteArray name = bare.toLatin1();
    in_addr v4{};
    if (::inet_pton(AF_INET, name.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return ::inet_pton(AF_INET6, name.constData(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

QString StatusPoller::apiFromEnvironment()
{
    if (!qEnvironmentVariableIsSet("QUIB_API"))
        return defaultApi;
    const QString api = qEnvironmentVariable("QUIB_API");
    // The token goes with every poll: another machine must never be asked. An address
    // that names no host at all is kept, and asks nobody.
    const QUrl url(QStringLiteral("http://") + api, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || isLoopbackHost(url.host()))
        return api;
    SystemLog::write(
        QStringLiteral("quib-overlay: QUIB_API=%1 не адрес этого компьютера, статус запрашивается у %2")
            .arg(api, defaultApi));
    return defaultApi;
}

StatusPoller::StatusPoller(QString api, QString tokenPath, QObject* parent)
    : QObject(parent), m_api(std::move(api)), m_tokenPath(std::move(tokenPath))
{
    // Straight to the service over loopback; a redirect is an answer like any other, so
    // the token never goes anywhere else.
    if (const QUrl url = statusUrl(); !url.isEmpty()) {
        m_http = new LocalHttp(url, this);
        m_target = url.path(QUrl::FullyEncoded).toLatin1();
    }
    m_timer.setInterval(periodMs);
    connect(&m_timer, &QTimer::timeout, this, &StatusPoller::poll);
}

void StatusPoller::start()
{
    poll();
    m_timer.start();
}

QUrl StatusPoller::statusUrl() const
{
    const QString path = endpoint.target();
    const QUrl url(QStringLiteral("http://") + m_api + path, QUrl::StrictMode);
    // The address only names host and port: anything in it that would change where the
    // token goes beyond that (a path, query, fragment or user part) makes it unusable.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() ||
        url.hasFragment() || url.path() != path)
        return QUrl();
    return url;
}

void StatusPoller::poll()
{
    const quint64 sequence = ++m_sent;
    const std::optional<ServiceToken> token = readServiceToken(m_tokenPath);
    // One that would break the request's header lines is no token either.
    if (!token || token->text.contains(u'\r') || token->text.contains(u'\n') || !m_http) {
        answer(sequence, std::nullopt);
        return;
    }
    // Only to a listener of the token file's owner: while the service is down, anyone
    // may listen on its port.
    LocalHttp::PeerCheck admit = [owner = token->owner](int descriptor) {
        return peerMayReceiveToken(descriptor, owner);
    };
    HttpExchange* exchange = m_http->send(endpoint.method, m_target, {{"X-Quib-Token", token->text.toUtf8()}},
                                          {}, -1, maxReplyBytes, std::move(admit));
    // A hard deadline for the whole exchange. A coarse timer may fire 5% early, so a
    // precise one.
    const auto deadline = std::chrono::milliseconds(qint64(endpoint.timeout * 1000));
    QTimer::singleShot(deadline, Qt::PreciseTimer, exchange, &HttpExchange::abort);
    connect(exchange, &HttpExchange::finished, this,
            [this, exchange, sequence] { finish(exchange, sequence); });
}

void StatusPoller::answer(quint64 sequence, const std::optional<QJsonObject>& reply)
{
    // Two polls can be in flight at once: an older one answering late would put an old
    // ping back over a newer one.
    if (sequence < m_answered)
        return;
    m_answered = sequence;
    Q_EMIT answered(reply);
}

void StatusPoller::finish(HttpExchange* exchange, quint64 sequence)
{
    exchange->deleteLater();
    // Said once while it lasts, not at every poll; the service answering ends it.
    if (exchange->peerRefused() && !m_peerRefusedLogged)
        SystemLog::write(
            QStringLiteral("quib-overlay: на %1 слушает не служба QUIB, токен ей не отправлен").arg(m_api));
    if (exchange->status() != 0 || exchange->peerRefused())
        m_peerRefusedLogged = exchange->peerRefused();
    // Any answer whose body is a JSON object counts, whatever its status, except a
    // redirect: that is not the service's answer.
    const int status = exchange->status();
    if (status == 0 || (status >= 300 && status <= 399)) {
        answer(sequence, std::nullopt);
        return;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(exchange->body());
    answer(sequence, doc.isObject() ? std::optional<QJsonObject>(doc.object()) : std::nullopt);
}

} // namespace overlay
