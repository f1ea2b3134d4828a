#pragma once
// The support chat's wire records and the rules by which the shown conversation follows
// the service: the local echo of a sent text, the load and send merges, the echo purge,
// the reply test, and how a message is presented by its role.

#include "core/jsonrecord.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>

#include <optional>

struct SupportMessage
{
    QString id;
    QString role = QStringLiteral("assistant");
    QString body;
    QString at;
    bool operator==(const SupportMessage&) const = default;

    static inline const QString echoPrefix = QStringLiteral("local-");

    // The echo shown at once for a sent text; `now` gives its time.
    static SupportMessage local(const QString& text, const QDateTime& now);
    bool isEcho() const { return id.startsWith(echoPrefix); }
    bool fromUser() const { return role == QStringLiteral("user"); }
};

struct ChatHuman
{
    std::optional<bool> requested;
    bool operator==(const ChatHuman&) const = default;
};

struct ChatState
{
    bool enabled = false;
    QList<SupportMessage> messages;
    std::optional<ChatHuman> human;
    std::optional<bool> typing;
};

struct ChatSent
{
    QList<SupportMessage> messages;
};

struct SupportCode
{
    QString code;
    std::optional<qint64> expiresIn;
    bool operator==(const SupportCode&) const = default;
};

struct ChatReq
{
    QString text;
};

// Read and written by the codec in supportrecords.cpp. A message never fails on its keys:
// each takes its default when missing or odd. Only an element that is not an object fails
// (and with it the whole reply).
JSON_RECORD(SupportMessage);
JSON_RECORD(ChatHuman);
JSON_RECORD(ChatState);
JSON_RECORD(ChatSent);
JSON_RECORD(SupportCode);
JSON_RECORD(ChatReq);

namespace SupportRules {

struct LoadMerged
{
    std::optional<QList<SupportMessage>> messages; // none: the shown list stays as it is
    bool enabled = false;
    bool humanAsked = false;
    bool lastTyping = false;
};
LoadMerged loadMerge(const QList<SupportMessage>& current, const ChatState& reply, bool humanAsked);

struct SendMerged
{
    QList<SupportMessage> kept;     // the list without echoes
    QList<SupportMessage> appended; // the reply's messages not already kept
};
SendMerged sendMerge(const QList<SupportMessage>& current, const ChatSent& reply);

QList<SupportMessage> purgeEchoes(const QList<SupportMessage>& current);

QSet<QString> ids(const QList<SupportMessage>& messages);

// Support has answered: a message not from the user that was not there before, and
// support no longer writing.
bool replyArrived(const QList<SupportMessage>& current, const QSet<QString>& before, bool lastTyping);

// Presentation by role.
inline const QString staffLabel = QStringLiteral("Сотрудник QUIB");
inline const QString assistantLabel = QStringLiteral("Поддержка QUIB");
// The sender label above the body: none for the user's own messages.
std::optional<QString> senderLabel(const QString& role);
bool onRight(const QString& role);

// The time of day of `at` in the locale's short form and the local zone; none when `at`
// is not a date-time to the second with a zone. By default the interface's locale.
std::optional<QString> timeLine(const QString& at, const QLocale& locale);
std::optional<QString> timeLine(const QString& at);

// A link found in a body: its range and its text.
struct FoundLink
{
    qsizetype start = 0;
    qsizetype length = 0;
    QString text;
};
// Every web address with a scheme in the text.
QList<FoundLink> findLinks(const QString& text);
// The body as rich text that shows exactly the body: everything escaped, line breaks
// kept, and only https addresses turned into links in `linkColor`.
QString bodyHtml(const QString& body, const QColor& linkColor);
// The https addresses of a body, in order: the ones bodyHtml links.
QStringList httpsLinks(const QString& body);

} // namespace SupportRules
