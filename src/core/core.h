#pragma once
// The one client of the local service: token header, per-call deadlines, the single
// token retry after a 401, and failures as APIError (or DecodeError for a bad reply).

#include "apierror.h"
#include "aside.h"
#include "http/endpoints.h"
#include "http/localhttp.h"
#include "jsoncodec.h"
#include "platform/servicetoken.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>

#include <optional>

// The most bytes a reply read as a T may carry: a record that names its own bound (what
// the client polls, say) gets it, anything else the reader's general one.
template <class T> constexpr qsizetype replyCap()
{
    if constexpr (json::IsOptional<T>::value)
        return replyCap<typename T::value_type>();
    else if constexpr (requires { T::maxReplyBytes; })
        return T::maxReplyBytes;
    else
        return HttpResponseParser::maxBodyBytes;
}

class Core final : public QObject
{
    Q_OBJECT
public:
    using APIError = ::APIError;

    // A GET passes no body.
    struct NoBody
    {
    };

    static const QUrl defaultBase;
    static const QString defaultTokenPath;

    static const QString adminOnlyText;
    static const QString notRunningText;
    static const QString noAnswerText;
    // A reply longer than its endpoint takes (Endpoint::maxReply).
    static const QString tooLongText;

    // The process-wide instance on the real base address and token file.
    static Core& shared();

    Core(QUrl base, QString tokenPath, QObject* parent = nullptr);
    // Ends the exchanges still running, so every task awaiting one resumes (with the
    // no-answer failure) instead of staying suspended for good.
    ~Core() override;

    // The largest token file read; a bigger one is no token.
    static constexpr qint64 maxTokenBytes = serviceTokenMaxBytes;

    // Reads the token file: UTF-8, trimmed; empty on any failure, for anything but a
    // regular file of at most maxTokenBytes, and for a text that cannot be a header value.
    static QString readToken(const QString& path = defaultTokenPath);

    QUrl base() const { return m_base; }
    QString token() const { return m_token; }
    QString tokenPath() const { return m_tokenPath; }

    // The service version last seen in a status report; written by the app model.
    QString version;

    // A JSON request. Throws APIError for a refused or failed exchange, DecodeError for
    // a 2xx reply that is not a T. With T = std::optional<X>, a null reply gives none.
    template <class T, class Body = NoBody>
    QCoro::Task<T> send(QString method, QString path, Body body, double timeout, bool retried = false,
                        qsizetype maxReply = HttpResponseParser::maxBodyBytes)
    {
        std::optional<QByteArray> bytes;
        if constexpr (!std::is_same_v<Body, NoBody>) {
            // A body that says it is long (a list written whole) is written out off the GUI
            // thread, as a long reply is read; any other is written here.
            qsizetype size = 0;
            if constexpr (requires {
                              {
                                  body.textSizeHint()
                                  } -> std::convertible_to<qsizetype>;
                          })
                size = body.textSizeHint();
            std::function<QByteArray()> encode = [body = std::move(body)] { return encodeJson(body); };
            bytes = co_await Aside::run<QByteArray>(size, std::move(encode));
        }
        QByteArray reply = co_await exchange(std::move(method), std::move(path), std::move(bytes), timeout,
                                             retried, std::min(maxReply, replyCap<T>()));
        // A large reply is decoded off the GUI thread; the record comes back whole.
        const qsizetype size = reply.size();
        std::function<T()> decode = [reply = std::move(reply)] { return decodeJson<T>(reply); };
        co_return co_await Aside::run<T>(size, std::move(decode));
    }

    // The same, to an entry of the endpoint table, with its method and time limit.
    template <class T, class Body = NoBody>
    QCoro::Task<T> send(const Endpoint& to, Body body = {}, const QString& query = {})
    {
        return send<T>(to.methodName(), to.target(query), std::move(body), to.timeout, false, to.maxReply);
    }

    // A raw GET: the body of a 2xx reply, none otherwise. Never reads the token file, never retries.
    QCoro::Task<std::optional<QByteArray>> data(QString path, double timeout,
                                                qsizetype maxReply = HttpResponseParser::maxBodyBytes);
    QCoro::Task<std::optional<QByteArray>> data(const Endpoint& from, const QString& query = {})
    {
        return data(from.target(query), from.timeout, from.maxReply);
    }

    // A GET whose 2xx reply comes back unread, for a caller that reads it elsewhere (off
    // the GUI thread, or not at all when it is the one it had); the token and failures are
    // handled as send does.
    QCoro::Task<QByteArray> sendRaw(QString path, double timeout,
                                    qsizetype maxReply = HttpResponseParser::maxBodyBytes)
    {
        return exchange(QStringLiteral("GET"), std::move(path), std::nullopt, timeout, false, maxReply);
    }
    QCoro::Task<QByteArray> sendRaw(const Endpoint& from, const QString& query = {})
    {
        return sendRaw(from.target(query), from.timeout, from.maxReply);
    }

    // Requests sent whose reply has not come back yet. Once it is 0 with no task of the
    // caller running, everything this client asked has been answered and handled.
    int openExchanges() const { return m_open; }

private:
    QCoro::Task<QByteArray> exchange(QString method, QString path, std::optional<QByteArray> body,
                                     double timeout, bool retried, qsizetype maxBody);
    // Sends a request to the service with the token header.
    HttpExchange* request(const QByteArray& method, const QString& path,
                          const std::optional<QByteArray>& body, double timeout,
                          qsizetype maxBody = HttpResponseParser::maxBodyBytes);
    // Waits for the exchange, then deletes it (later: the caller still reads it).
    QCoro::Task<> await(HttpExchange* exchange);
    // Replaces the token and its file's owner by what the token file holds now.
    void rereadToken();

    QUrl m_base;
    QString m_tokenPath;
    QString m_token;
    uid_t m_tokenOwner = 0; // of the file m_token was read from
    bool m_peerRefusedLogged = false;
    LocalHttp m_http;
    int m_open = 0;
};
