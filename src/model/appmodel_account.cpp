/*
 * Signs the user in and out, requests login codes, and creates and deletes accounts through the
 * service. Most public calls hand a body coroutine to run(), while pollDeviceLogin() sends its
 * request directly. Password, key and code logins meet in completeLogin(), which turns a refusal
 * into an APIError or else refreshes the status, then the account, then the notices. Bodies that
 * use the model after a wait hold a QPointer to it, because it can be destroyed meanwhile.
 */
#include "appmodel.h"

#include "core/core.h"

#include <QJsonObject>
#include <QRegularExpression>

// Request bodies here carry passwords, account keys and login codes: nothing in this
// file writes them anywhere but to the service.

namespace {

// A refused code request reads the time of the last failed send within this window.
constexpr qint64 codeFailWindowMs = 20000;

struct CodeReply
{
    std::optional<qint64> retryAfter;
};

struct DevicePollReply
{
    std::optional<bool> pending;
    std::optional<bool> loggedIn;
    std::optional<QString> warning;
    std::optional<QString> error;
};

struct SignupReply
{
    QString words;
};

struct DeletedReply
{
    std::optional<bool> deleted;
};

// The mail service's own 4xx answers show in the service's text as "код 4xx"; 429 means
// too many requests, not a bad address or code.
bool mailClientError(const QString& message)
{
    // A message with "код 404" counts, "код 503" does not match, and "код 429" matches but is
    // ruled out by the second test.
    static const QRegularExpression code4xx(QStringLiteral("код 4\\d\\d"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return code4xx.match(message).hasMatch() && !message.contains(QLatin1String("429"));
}

} // namespace

template <> struct JsonFields<CodeReply>
{
    static constexpr auto fields = std::make_tuple(json::field("retryAfter", &CodeReply::retryAfter));
};

template <> struct JsonFields<DevicePollReply>
{
    using R = DevicePollReply;
    static constexpr auto fields =
        std::make_tuple(json::field("pending", &R::pending), json::field("loggedIn", &R::loggedIn),
                        json::field("warning", &R::warning), json::field("error", &R::error));
};

template <> struct JsonFields<SignupReply>
{
    static constexpr auto fields = std::make_tuple(json::field("words", &SignupReply::words));
};

template <> struct JsonFields<DeletedReply>
{
    static constexpr auto fields = std::make_tuple(json::field("deleted", &DeletedReply::deleted));
};

QCoro::Task<> AppModel::loginWithPassword(QString email, QString password)
{
    const LoginRequest request{std::move(email), std::move(password), QString()};
    // g++ 12 destroys a temporary inside a co_await twice: closures that hold texts are
    // made as locals first.
    const Body body = [this, request] { return loginBody(request, LoginKind::password); };
    co_await run(body);
}

QCoro::Task<> AppModel::loginWithKey(QString key)
{
    // The fields of the other way to log in stay null strings, so one request type serves both.
    const LoginRequest request{QString(), QString(), std::move(key)};
    const Body body = [this, request] { return loginBody(request, LoginKind::key); };
    co_await run(body);
}

QCoro::Task<> AppModel::loginBody(LoginRequest request, LoginKind kind)
{
    QPointer<AppModel> self(this);
    LoginResult result = co_await m_core.send<LoginResult>(Endpoints::login, request);
    if (self)
        co_await completeLogin(std::move(result), kind);
}

QCoro::Task<> AppModel::loginWithCode(QString email, QString code)
{
    const Body body = [this, email, code] { return codeLoginBody(email, code); };
    co_await run(body);
}

QCoro::Task<> AppModel::codeLoginBody(QString email, QString code)
{
    QPointer<AppModel> self(this);
    const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("code"), code}};
    std::optional<LoginResult> result;
    try {
        result = co_await m_core.send<LoginResult>(Endpoints::codeVerify, body);
    } catch (const APIError& e) {
        // The mail service's 4xx is replaced by the refused-code text. A message that names
        // account_deleted goes on unchanged, so the user is not told that the code was wrong.
        if (mailClientError(e.message) && !e.message.contains(QLatin1String("account_deleted")))
            throw APIError(codeRefusedText);
        throw;
    }
    // The handler above leaves by a throw on both paths, so a result is present here.
    if (self)
        co_await completeLogin(std::move(*result), LoginKind::code);
}

QCoro::Task<> AppModel::completeLogin(LoginResult result, LoginKind kind)
{
    // A refusal can arrive as an ordinary reply, so a send that did not throw is not yet a login.
    // The service's own error text comes before the one chosen by kind.
    if (!result.loggedIn) {
        const QString own = kind == LoginKind::password ? passwordRefusedText
                            : kind == LoginKind::key    ? keyRefusedText
                                                        : codeRefusedText;
        throw APIError(result.error.value_or(own));
    }
    QPointer<AppModel> self(this);
    if (result.warning)
        setMessage(*result.warning);
    // The status switches the app to its tabs; what follows fills them.
    co_await refreshStatus();
    if (!self)
        co_return;
    if (!co_await loadAccount())
        co_return;
    co_await loadNotices();
}

// The result is the service's retryAfter, 0 when the reply names none, or -1 when an earlier code
// should be used. It stays empty when requestCodeBody() throws before setting it.
QCoro::Task<std::optional<qint64>> AppModel::requestCode(QString email)
{
    std::optional<qint64> result;
    const Body body = [this, email, &result] { return requestCodeBody(email, &result); };
    co_await run(body);
    co_return result;
}

QCoro::Task<> AppModel::requestCodeBody(QString email, std::optional<qint64>* result)
{
    QPointer<AppModel> self(this);
    const QJsonObject body{{QStringLiteral("email"), email}};
    std::optional<CodeReply> reply;
    // The refusal is copied out of the handler so that the self check comes first on both
    // outcomes. Exceptions of other types leave the method from the try, so without a reply the
    // refusal is set and can be dereferenced below.
    std::optional<APIError> refusal;
    try {
        reply = co_await m_core.send<CodeReply>(Endpoints::codeRequest, body);
    } catch (const APIError& e) {
        refusal = e;
    }
    if (!self)
        co_return;
    if (reply) {
        // A send that worked ends the failure window, so a later cooldown again means that a code
        // is on its way.
        m_codeFailAt.reset();
        *result = reply->retryAfter.value_or(0);
        co_return;
    }

    // A code already on its way is one to use, unless the last send failed moments ago:
    // then the earlier code never left.
    if (refusal->reason == u"cooldown") {
        // With a failure 15 seconds ago, 15000 is below 20000 and the user is told to wait. From
        // 20 seconds on, the cooldown gives -1 instead.
        if (m_codeFailAt && m_codeFailAt->msecsTo(now()) < codeFailWindowMs)
            throw APIError(codeWaitText);
        *result = -1;
        co_return;
    }
    if (refusal->reason == u"send_failed" || refusal->reason == u"rate_limited") {
        m_codeFailAt = now();
        throw *refusal;
    }
    if (mailClientError(refusal->message))
        throw APIError(checkEmailText);
    throw *refusal;
}

QCoro::Task<std::optional<DeviceLogin>> AppModel::startDeviceLogin()
{
    std::optional<DeviceLogin> result;
    // This closure holds only pointers, no texts, so it can be made inside the co_await. The
    // pointer to result stays good because this coroutine's frame lives until run() is done.
    co_await run([this, &result] { return startDeviceLoginBody(&result); });
    co_return result;
}

QCoro::Task<> AppModel::startDeviceLoginBody(std::optional<DeviceLogin>* result)
{
    const QJsonObject empty;
    *result = co_await m_core.send<std::optional<DeviceLogin>>(Endpoints::deviceLoginStart, empty);
}

QCoro::Task<bool> AppModel::pollDeviceLogin(QString code)
{
    QPointer<AppModel> self(this);
    const QJsonObject body{{QStringLiteral("code"), code}};
    // Outside run(), an exception from send() goes to the caller of the poll. A reply without
    // loggedIn counts as not logged in yet.
    const DevicePollReply reply = co_await m_core.send<DevicePollReply>(Endpoints::deviceLoginPoll, body);
    if (!reply.loggedIn.value_or(false))
        co_return false;
    // The login did succeed, so the answer is true even when there is no model left to refresh.
    if (!self)
        co_return true;
    if (reply.warning)
        setMessage(*reply.warning);
    co_await refreshStatus();
    if (self)
        co_await loadProfiles(false);
    co_return true;
}

QCoro::Task<std::optional<QString>> AppModel::signupAnon()
{
    std::optional<QString> result;
    co_await run([this, &result] { return signupAnonBody(&result); });
    co_return result;
}

QCoro::Task<> AppModel::signupAnonBody(std::optional<QString>* result)
{
    const QJsonObject empty;
    // The words go only to the caller through result. They are not put in the model, and no status
    // refresh follows.
    const SignupReply reply = co_await m_core.send<SignupReply>(Endpoints::signupAnonymous, empty);
    *result = reply.words;
}

QCoro::Task<> AppModel::signOut()
{
    co_await run([this] { return signOutBody(); });
}

QCoro::Task<> AppModel::signOutBody()
{
    QPointer<AppModel> self(this);
    const QJsonObject empty;
    const LoginResult result = co_await m_core.send<LoginResult>(Endpoints::logout, empty);
    // Logout answers with the same type as login, so here loggedIn being true is the failure.
    if (result.loggedIn)
        throw APIError(result.error.value_or(signOutFailedText));
    if (!self)
        co_return;
    // The servers are cleared before the status request, so they are gone even if that request
    // fails.
    forgetServers();
    co_await refreshStatus();
}

QCoro::Task<> AppModel::deleteAccount()
{
    co_await run([this] { return deleteAccountBody(); });
}

QCoro::Task<> AppModel::deleteAccountBody()
{
    QPointer<AppModel> self(this);
    const QJsonObject empty;
    const DeletedReply reply = co_await m_core.send<DeletedReply>(Endpoints::accountDelete, empty);
    // The service's own text is not shown here: only an explicit "deleted" counts.
    if (!reply.deleted.value_or(false))
        throw APIError(deleteFailedText);
    if (!self)
        co_return;
    forgetServers();
    co_await refreshStatus();
}

// The selection, the settings, the policy and the notices stay until the next login
// loads them again.
void AppModel::forgetServers()
{
    // Probe results are looked up by server name, so they are dropped together with the list they
    // belong to.
    setProfiles({});
    setProbe({});
}
