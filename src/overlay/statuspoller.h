#pragma once
// Asks the service for its status with the token from the token file and hands on the
// answer as a generic JSON object. Polls do not wait for each other: each answer is
// handed on when it arrives, unless a later poll has already answered.

#include "http/endpoints.h"
#include "http/localhttp.h"
#include "platform/servicetoken.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <optional>

namespace overlay {

class StatusPoller final : public QObject
{
    Q_OBJECT
public:
    static const QString defaultApi;
    static const QString defaultTokenPath;
    static constexpr int periodMs = 2000;
    // A bigger token file, or anything but a regular file, is no token.
    static constexpr qint64 maxTokenBytes = serviceTokenMaxBytes;
    // A status report is a few kilobytes: a far larger reply is no answer, and is neither
    // read to its end nor parsed.
    static constexpr qsizetype maxReplyBytes = 256 * 1024;

    // `QUIB_API` when it is set, even empty, unless it names a host other than this
    // machine's loopback (then, logged, the service's address); else the service's
    // loopback address.
    static QString apiFromEnvironment();
    // 127.0.0.0/8, ::1 (bracketed or not) or "localhost".
    static bool isLoopbackHost(const QString& host);

    // `api` is host and port joined by a colon. The program always passes the real token
    // path; tests pass their own.
    explicit StatusPoller(QString api, QString tokenPath = defaultTokenPath, QObject* parent = nullptr);

    // Polls once now, then every period.
    void start();
    void poll();

    // The status address, or an empty URL when `api` does not make a plain one.
    QUrl statusUrl() const;

Q_SIGNALS:
    // Every poll ends here, except one that a later poll has overtaken: none when there was
    // no token, no usable address, no answer or an answer that is not a JSON object.
    void answered(const std::optional<QJsonObject>& reply);

private:
    void finish(HttpExchange* exchange, quint64 sequence);
    void answer(quint64 sequence, const std::optional<QJsonObject>& reply);

    QString m_api;
    QString m_tokenPath;
    LocalHttp* m_http = nullptr; // a child, so its exchanges are found among ours
    QByteArray m_target;         // the status path, as sent
    static constexpr const Endpoint& endpoint = Endpoints::overlayStatus;
    QTimer m_timer;
    quint64 m_sent = 0;     // polls started
    quint64 m_answered = 0; // the latest poll handed on
    bool m_peerRefusedLogged = false;
};

} // namespace overlay
