#include "core.h"

#include "platform/smallfile.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QTimer>

const QUrl Core::defaultBase = QUrl(QStringLiteral("http://127.0.0.1:8777"));
const QString Core::defaultTokenPath = QStringLiteral("/Library/Application Support/QUIB/ui-token");

const QString Core::adminOnlyText = QStringLiteral("Подключаться к QUIB может только администратор этого Mac.");
const QString Core::notRunningText =
    QStringLiteral("Служба QUIB на этом Mac не запущена. Окно подключится само, как только она заработает.");
const QString Core::noAnswerText =
    QStringLiteral("Служба QUIB не отвечает. Окно подключится само, как только она заработает.");

namespace {

// The whole exchange must finish within its time-out; Qt's own transfer timeout only
// watches for inactivity, so a timer aborts the reply when the deadline passes. The
// timer belongs to the reply and stops when it finishes: a status poll's deadline of
// 90 s would otherwise go off long after its reply was gone, waking the idle client
// once per poll for nothing.
void armDeadline(QNetworkReply* reply, double timeout)
{
    const int ms = static_cast<int>(std::clamp(timeout * 1000.0, 0.0, 2147483647.0));
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    deadline->setTimerType(ms < 2000 ? Qt::PreciseTimer : Qt::CoarseTimer);
    QObject::connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, deadline, &QTimer::stop);
    deadline->start(ms);
}

// The reply's HTTP status; 0 when no whole answer arrived: none at all, or one whose
// connection broke before the body was complete (a cut body is not an answer).
int httpStatus(QNetworkReply* reply)
{
    const QNetworkReply::NetworkError error = reply->error();
    if (error != QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError)
        return 0;
    // The connection can also close early without an error being reported: then less
    // than the announced length is there (counted only for a body sent as it is).
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && !reply->hasRawHeader("Content-Encoding") && reply->isOpen()
        && reply->bytesAvailable() < length.toLongLong())
        return 0;
    const QVariant v = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return v.isValid() ? v.toInt() : 0;
}

QByteArray bodyOf(QNetworkReply* reply)
{
    return reply->isOpen() ? reply->readAll() : QByteArray();
}

struct ErrorBody
{
    std::optional<QString> error;
    std::optional<QString> reason;
};

} // namespace

template <>
struct JsonFields<ErrorBody>
{
    static constexpr auto fields =
        std::make_tuple(json::field("error", &ErrorBody::error), json::field("reason", &ErrorBody::reason));
};

Core& Core::shared()
{
    static Core* instance = new Core(defaultBase, defaultTokenPath);
    return *instance;
}

Core::Core(QUrl base, QString tokenPath, QObject* parent)
    : QObject(parent), m_base(std::move(base)), m_tokenPath(std::move(tokenPath)), m_token(readToken(m_tokenPath))
{
    m_http.setProxy(QNetworkProxy::NoProxy);
    // The token goes to the service and nowhere else: a redirect is not followed but
    // answered like any other status outside 2xx.
    m_http.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

Core::~Core()
{
    const auto replies = m_http.findChildren<QNetworkReply*>();
    for (QNetworkReply* reply : replies) {
        if (reply->isRunning())
            reply->abort();
    }
}

QString Core::readToken(const QString& path)
{
    // Only a small regular file is read: a FIFO or device there would hold the window.
    const std::optional<QByteArray> raw = readSmallFile(path, maxTokenBytes);
    if (!raw)
        return QString();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(*raw);
    if (utf8.hasError())
        return QString();
    return text.trimmed();
}

QNetworkRequest Core::request(const QString& path) const
{
    QNetworkRequest req(m_base.resolved(QUrl(path)));
    // data() sends the header even with an empty token; a null value would drop it.
    QByteArray token = m_token.toUtf8();
    if (token.isNull())
        token = QByteArray("");
    req.setRawHeader("X-Quib-Token", token);
    return req;
}

QCoro::Task<QByteArray> Core::exchange(QString method, QString path, std::optional<QByteArray> body, double timeout,
                                       bool retried)
{
    for (;;) {
        if (m_token.isEmpty()) {
            m_token = readToken(m_tokenPath);
            if (m_token.isEmpty())
                throw APIError(QFileInfo::exists(m_tokenPath) ? adminOnlyText : notRunningText);
        }

        QNetworkRequest req = request(path);
        if (body)
            req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply* reply = m_http.sendCustomRequest(req, method.toLatin1(), body.value_or(QByteArray()));
        armDeadline(reply, timeout);

        ++m_open;
        co_await reply;
        --m_open;
        reply->deleteLater();

        const int status = httpStatus(reply);
        if (status == 0)
            throw APIError(noAnswerText);

        if (status == 401 && !retried) {
            m_token = readToken(m_tokenPath);
            retried = true;
            continue;
        }

        const QByteArray bytes = bodyOf(reply);
        if (status >= 200 && status <= 299)
            co_return bytes;

        const QString fallback = QStringLiteral("Ошибка %1").arg(status);
        try {
            const ErrorBody err = decodeJson<ErrorBody>(bytes);
            throw APIError(err.error.value_or(fallback), err.reason);
        } catch (const DecodeError&) {
            throw APIError(fallback);
        }
    }
}

QCoro::Task<std::optional<QByteArray>> Core::data(QString path, double timeout)
{
    QNetworkReply* reply = m_http.get(request(path));
    armDeadline(reply, timeout);

    ++m_open;
    co_await reply;
    --m_open;
    reply->deleteLater();

    const int status = httpStatus(reply);
    if (status < 200 || status > 299)
        co_return std::nullopt;
    co_return bodyOf(reply);
}
