#include "core.h"

#include "platform/servicetoken.h"
#include "platform/systemlog.h"

#include <QFileInfo>

const QUrl Core::defaultBase = QUrl(QStringLiteral("http://127.0.0.1:8777"));
const QString Core::defaultTokenPath = QStringLiteral("/Library/Application Support/QUIB/ui-token");

const QString Core::adminOnlyText =
    QStringLiteral("Подключаться к QUIB может только администратор этого Mac.");
const QString Core::notRunningText =
    QStringLiteral("Служба QUIB на этом Mac не запущена. Окно подключится само, как только она заработает.");
const QString Core::noAnswerText =
    QStringLiteral("Служба QUIB не отвечает. Окно подключится само, как только она заработает.");
// The service did answer, and answers the same again: in the words of a reply that does not read.
const QString Core::tooLongText = QStringLiteral("Не удалось прочитать ответ службы: ответ слишком длинный.");

namespace {

// The token file's text, or none when it yields no token. A text with a line break or
// NUL inside cannot be a header value, so it is no token either.
QString tokenText(const std::optional<ServiceToken>& token)
{
    if (!token || token->text.contains(u'\r') || token->text.contains(u'\n') ||
        token->text.contains(QChar(0)))
        return QString();
    return token->text;
}

struct ErrorBody
{
    std::optional<QString> error;
    std::optional<QString> reason;
};

} // namespace

template <> struct JsonFields<ErrorBody>
{
    static constexpr auto fields =
        std::make_tuple(json::field("error", &ErrorBody::error), json::field("reason", &ErrorBody::reason));
};

Core& Core::shared()
{
    static Core* instance = new Core(defaultBase, defaultTokenPath);
    return *instance;
}

// The token goes to the service and nowhere else: a redirect is not followed but
// answered like any other status outside 2xx.
Core::Core(QUrl base, QString tokenPath, QObject* parent)
    : QObject(parent), m_base(std::move(base)), m_tokenPath(std::move(tokenPath)), m_http(m_base)
{
    rereadToken();
}

Core::~Core()
{
    m_http.abortAll();
}

QString Core::readToken(const QString& path)
{
    return tokenText(readServiceToken(path));
}

void Core::rereadToken()
{
    const std::optional<ServiceToken> token = readServiceToken(m_tokenPath);
    m_token = tokenText(token);
    m_tokenOwner = token ? token->owner : 0;
}

HttpExchange* Core::request(const QByteArray& method, const QString& path,
                            const std::optional<QByteArray>& body, double timeout, qsizetype maxBody)
{
    const QUrl url = m_base.resolved(QUrl(path));
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    // The header goes out even with an empty token; the reader never gives one that
    // would break the request's header lines.
    const QByteArray token = m_token.toUtf8();
    LocalHttp::Headers headers{{"X-Quib-Token", token}};
    if (body)
        headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    // The whole exchange must finish within its time-out, not merely keep receiving.
    const int deadlineMs = static_cast<int>(std::clamp(timeout * 1000.0, 0.0, 2147483647.0));
    // A token goes only to a listener of the token file's owner: while the service is
    // down, anyone may listen on its port.
    LocalHttp::PeerCheck admit;
    if (!token.isEmpty())
        admit = [owner = m_tokenOwner](int descriptor) { return peerMayReceiveToken(descriptor, owner); };
    return m_http.send(method, target, headers, body.value_or(QByteArray()), deadlineMs, maxBody,
                       std::move(admit));
}

QCoro::Task<> Core::await(HttpExchange* exchange)
{
    ++m_open;
    co_await exchange->done();
    --m_open;
    exchange->deleteLater();
    // Said once while it lasts, not at every poll; the service answering ends it.
    if (exchange->peerRefused() && !m_peerRefusedLogged)
        SystemLog::write(QStringLiteral("QUIB: на %1 слушает не служба QUIB, токен ей не отправлен")
                             .arg(m_base.authority()));
    if (exchange->status() != 0 || exchange->peerRefused())
        m_peerRefusedLogged = exchange->peerRefused();
}

QCoro::Task<QByteArray> Core::exchange(QString method, QString path, std::optional<QByteArray> body,
                                       double timeout, bool retried, qsizetype maxBody)
{
    for (;;) {
        if (m_token.isEmpty()) {
            rereadToken();
            if (m_token.isEmpty())
                throw APIError(QFileInfo::exists(m_tokenPath) ? adminOnlyText : notRunningText);
        }

        HttpExchange* reply = request(method.toLatin1(), path, body, timeout, maxBody);
        co_await await(reply);

        const int status = reply->status();
        // Not the service: as if it were not running, which is likely the case.
        if (reply->peerRefused())
            throw APIError(notRunningText);
        if (status == 0)
            throw APIError(reply->tooLong() ? tooLongText : noAnswerText);

        if (status == 401 && !retried) {
            rereadToken();
            retried = true;
            continue;
        }

        const QByteArray bytes = reply->body();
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

QCoro::Task<std::optional<QByteArray>> Core::data(QString path, double timeout, qsizetype maxReply)
{
    HttpExchange* reply = request("GET", path, std::nullopt, timeout, maxReply);
    co_await await(reply);

    const int status = reply->status();
    if (status < 200 || status > 299)
        co_return std::nullopt;
    co_return reply->body();
}
