#include "statuspoller.h"

#include "platform/smallfile.h"

#include <QJsonDocument>
#include <QStringDecoder>

namespace overlay {

const QString StatusPoller::defaultApi = QStringLiteral("127.0.0.1:8777");
const QString StatusPoller::defaultTokenPath = QStringLiteral("/Library/Application Support/QUIB/ui-token");

namespace {

// UTF-8 text of the file, trimmed; none when it cannot be read or decoded.
std::optional<QString> readToken(const QString& path)
{
    const std::optional<QByteArray> raw = readSmallFile(path, StatusPoller::maxTokenBytes);
    if (!raw)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = QString(utf8.decode(*raw)).trimmed();
    // One that would break the request's header lines is no token either.
    if (utf8.hasError() || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
        return std::nullopt;
    return text;
}

} // namespace

QString StatusPoller::apiFromEnvironment()
{
    if (qEnvironmentVariableIsSet("QUIB_API"))
        return qEnvironmentVariable("QUIB_API");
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
    const std::optional<QString> token = readToken(m_tokenPath);
    if (!token || !m_http) {
        answer(sequence, std::nullopt);
        return;
    }
    HttpExchange* exchange =
        m_http->send(endpoint.method, m_target, {{"X-Quib-Token", token->toUtf8()}}, {}, -1, maxReplyBytes);
    // A hard deadline for the whole exchange. A coarse timer may fire 5% early, so a
    // precise one.
    const auto deadline = std::chrono::milliseconds(qint64(endpoint.timeout * 1000));
    QTimer::singleShot(deadline, Qt::PreciseTimer, exchange, &HttpExchange::abort);
    connect(exchange, &HttpExchange::finished, this, [this, exchange, sequence] { finish(exchange, sequence); });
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
