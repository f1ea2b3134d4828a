#include "statuspoller.h"

#include "platform/smallfile.h"

#include <QFile>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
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
    const QString text = utf8.decode(*raw);
    if (utf8.hasError())
        return std::nullopt;
    return text.trimmed();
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
    m_http.setProxy(QNetworkProxy::NoProxy);
    // The token goes to the service only: a redirect is never followed.
    m_http.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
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
    const QString path = QStringLiteral("/api/status");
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
    const std::optional<QString> token = readToken(m_tokenPath);
    const QUrl url = token ? statusUrl() : QUrl();
    if (url.isEmpty()) {
        Q_EMIT answered(std::nullopt);
        return;
    }
    QNetworkRequest request(url);
    request.setRawHeader("X-Quib-Token", token->toUtf8());
    QNetworkReply* reply = m_http.get(request);
    // A hard deadline for the whole exchange; Qt's own timeout only watches for silence.
    // A coarse timer may fire 5% early, so a precise one.
    QTimer::singleShot(timeoutMs, Qt::PreciseTimer, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

void StatusPoller::finish(QNetworkReply* reply)
{
    reply->deleteLater();
    // Any answer whose body is a JSON object counts, whatever its status, except a
    // redirect: that is not the service's answer.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status <= 399) {
        Q_EMIT answered(std::nullopt);
        return;
    }
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isObject())
        Q_EMIT answered(doc.object());
    else
        Q_EMIT answered(std::nullopt);
}

} // namespace overlay
