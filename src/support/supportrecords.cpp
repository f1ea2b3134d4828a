/*
 * Turns the chat's JSON into records, merges replies into the shown list, and prepares messages
 * for display. A sent text first appears as a local echo, marked by its id prefix. A later load
 * keeps the echo until a user message with the same body arrives, while a send reply removes all
 * echoes and adds what is new. The merge functions hold no state: they take the current list and
 * return the result for the caller to apply. For display, findLinks is the one place that decides
 * where an address begins and ends.
 */
#include "supportrecords.h"

#include "core/internetdate.h"
#include "core/jsoncodec.h"
#include "platform/sharedhelpers.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>

namespace {

QString freshId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString textOr(const json::Value& v, const QString& fallback)
{
    return v.isString() ? v.text() : fallback;
}

// Characters that end a detected address rather than belong to it.
bool trailingPunctuation(QChar c)
{
    return QStringLiteral(".,;:!?'\"»”…").contains(c);
}

} // namespace

// The prefix on the id is what isEcho tests, so both merges can tell this message from the
// service's own.
SupportMessage SupportMessage::local(const QString& text, const QDateTime& now)
{
    SupportMessage m;
    m.id = echoPrefix + freshId();
    m.role = QStringLiteral("user");
    m.body = text;
    // UTC with a Z gives the time a zone, which timeLine needs to read it back.
    m.at = now.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
    return m;
}

// Accepts loosely typed messages: a numeric id 7 becomes "7", while a missing id, or a number that
// does not fit a 64-bit integer, gets a fresh one. That fresh id has no echo prefix, so the merges
// treat the message as the service's.
void decodeRecord(const json::Value& v, SupportMessage& out, const json::Path& path)
{
    if (!v.isObject())
        json::fail(path, "an object");
    const json::Value& id = v.member(QLatin1StringView("id"));
    // Resetting first clears old contents and restores the default role, which serves as the
    // fallback below.
    out = SupportMessage{};
    const std::optional<qint64> number = id.isNumber() ? json::toInt64(id.text()) : std::nullopt;
    if (number)
        out.id = QString::number(*number);
    else if (id.isString())
        out.id = id.text();
    else
        out.id = freshId();
    out.role = textOr(v.member(QLatin1StringView("role")), out.role);
    out.body = textOr(v.member(QLatin1StringView("body")), QString());
    out.at = textOr(v.member(QLatin1StringView("at")), QString());
}

template <> struct JsonFields<SupportMessage>
{
    using M = SupportMessage;
    static constexpr auto fields = std::make_tuple(json::field("id", &M::id), json::field("role", &M::role),
                                                   json::field("body", &M::body), json::field("at", &M::at));
};

// Written through its table; read by hand above.
void encodeRecord(QByteArray& out, const SupportMessage& message)
{
    json::encodeFields(out, message);
}

template <> struct JsonFields<ChatHuman>
{
    static constexpr auto fields = std::make_tuple(json::field("requested", &ChatHuman::requested));
};

template <> struct JsonFields<ChatState>
{
    using S = ChatState;
    static constexpr auto fields =
        std::make_tuple(json::field("enabled", &S::enabled), json::field("messages", &S::messages),
                        json::field("human", &S::human), json::field("typing", &S::typing));
};

template <> struct JsonFields<ChatSent>
{
    static constexpr auto fields = std::make_tuple(json::field("messages", &ChatSent::messages));
};

template <> struct JsonFields<SupportCode>
{
    static constexpr auto fields = std::make_tuple(json::field("code", &SupportCode::code),
                                                   json::field("expiresIn", &SupportCode::expiresIn));
};

template <> struct JsonFields<ChatReq>
{
    static constexpr auto fields = std::make_tuple(json::field("text", &ChatReq::text));
};

// SupportMessage is absent here because its decode and encode functions are written out above.
JSON_RECORD_CODEC(ChatHuman)
JSON_RECORD_CODEC(ChatState)
JSON_RECORD_CODEC(ChatSent)
JSON_RECORD_CODEC(SupportCode)
JSON_RECORD_CODEC(ChatReq)

namespace SupportRules {

// Merges a full reload. With current [1, local-A "hi"] and reply [1, 2 "hi" from the user], the
// result is [1, 2]; if the reply is only [1], the echo stays at the end.
LoadMerged loadMerge(const QList<SupportMessage>& current, const ChatState& reply, bool humanAsked)
{
    LoadMerged out;
    out.enabled = reply.enabled;
    // Once true, humanAsked stays true whatever later replies say.
    out.humanAsked = humanAsked || (reply.human && reply.human->requested.value_or(false));
    out.lastTyping = reply.typing.value_or(false);

    // Compares ids in order, not bodies. A list that holds an echo differs from the reply, so it
    // goes on to the merge.
    bool sameIds = current.size() == reply.messages.size();
    for (qsizetype i = 0; sameIds && i < current.size(); ++i)
        sameIds = current.at(i).id == reply.messages.at(i).id;
    // Leaves messages unset, which tells the caller to keep its list; the flags above are still
    // passed on.
    if (sameIds)
        return out;

    QList<SupportMessage> next = reply.messages;
    for (const SupportMessage& m : current) {
        if (!m.isEcho())
            continue;
        // Matched by body because the echo's id was made locally and the service's copy has
        // another.
        const bool arrived =
            std::any_of(reply.messages.begin(), reply.messages.end(),
                        [&](const SupportMessage& r) { return r.fromUser() && r.body == m.body; });
        if (!arrived)
            next.append(m);
    }
    out.messages = std::move(next);
    return out;
}

// With current [1, local-A] and reply [1, 2], kept is [1] and appended is [2], so a message
// already shown is not added twice.
SendMerged sendMerge(const QList<SupportMessage>& current, const ChatSent& reply)
{
    SendMerged out;
    out.kept = purgeEchoes(current);
    const QSet<QString> kept = ids(out.kept);
    for (const SupportMessage& m : reply.messages)
        if (!kept.contains(m.id))
            out.appended.append(m);
    return out;
}

QList<SupportMessage> purgeEchoes(const QList<SupportMessage>& current)
{
    QList<SupportMessage> out;
    for (const SupportMessage& m : current)
        if (!m.isEcho())
            out.append(m);
    return out;
}

QSet<QString> ids(const QList<SupportMessage>& messages)
{
    QSet<QString> out;
    for (const SupportMessage& m : messages)
        out.insert(m.id);
    return out;
}

bool replyArrived(const QList<SupportMessage>& current, const QSet<QString>& before, bool lastTyping)
{
    // While support is still typing the answer counts as unfinished, even if new messages are
    // there.
    if (lastTyping)
        return false;
    return std::any_of(current.begin(), current.end(),
                       [&](const SupportMessage& m) { return !m.fromUser() && !before.contains(m.id); });
}

std::optional<QString> senderLabel(const QString& role)
{
    if (role == QStringLiteral("user"))
        return std::nullopt;
    if (role == QStringLiteral("staff"))
        return staffLabel;
    // Any role other than user and staff, including an unknown one, gets the assistant's label.
    return assistantLabel;
}

bool onRight(const QString& role)
{
    return role == QStringLiteral("user");
}

std::optional<QString> timeLine(const QString& at, const QLocale& locale)
{
    const std::optional<QDateTime> when = parseInternetDateTime(at, {.offsetWithoutColon = true});
    if (!when)
        return std::nullopt;
    return locale.toString(when->toLocalTime().time(), QLocale::ShortFormat);
}

std::optional<QString> timeLine(const QString& at)
{
    return timeLine(at, interfaceLocale());
}

// Matches greedily up to a space, angle bracket or quote, then trims the end. A tail of "a(b))."
// loses the dot, then the unmatched bracket, and keeps "a(b)". The returned length is the trimmed
// one, so the cut characters remain ordinary text.
QList<FoundLink> findLinks(const QString& text)
{
    // An address with a scheme, starting where no other scheme character stands before it.
    static const QRegularExpression address(
        QStringLiteral("(?<![A-Za-z0-9+.\\-])[A-Za-z][A-Za-z0-9+.\\-]*://[^\\s<>\"]+"));
    QList<FoundLink> out;
    auto it = address.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QString link = m.captured(0);
        // A closing bracket belongs to the address only when it closes one opened inside it.
        while (!link.isEmpty()) {
            const QChar last = link.back();
            if (trailingPunctuation(last)) {
                link.chop(1);
            } else if (last == u')' && link.count(u'(') < link.count(u')')) {
                link.chop(1);
            } else {
                break;
            }
        }
        // Trimming stops at a slash, so "://" is still present; a match with nothing after it is
        // dropped.
        const qsizetype host = link.indexOf(QStringLiteral("://")) + 3;
        if (host >= link.size())
            continue;
        out.append(FoundLink{m.capturedStart(0), link.size(), link});
    }
    return out;
}

QStringList httpsLinks(const QString& body)
{
    QStringList out;
    for (const FoundLink& link : findLinks(body))
        if (link.text.startsWith(QStringLiteral("https://")))
            out.append(link.text);
    return out;
}

// Walks the links in order, with `at` marking the end of what has been written. A skipped link
// does not move `at`, so its text comes out later as plain text. The prefix test is
// case-sensitive.
QString bodyHtml(const QString& body, const QColor& linkColor)
{
    const auto plain = [](const QString& part) {
        // Escaping comes first; the other way round, the inserted break tags would be escaped too.
        return part.toHtmlEscaped().replace(u'\n', QStringLiteral("<br/>"));
    };
    // pre-wrap keeps runs of spaces, which HTML would otherwise collapse.
    QString html = QStringLiteral("<span style=\"white-space: pre-wrap;\">");
    qsizetype at = 0;
    for (const FoundLink& link : findLinks(body)) {
        if (!link.text.startsWith(QStringLiteral("https://")))
            continue;
        const QUrl url(link.text);
        if (!url.isValid() || link.start < at)
            continue;
        html += plain(body.mid(at, link.start - at));
        // One arg call fills all three places together, so a "%2" inside an address is not taken
        // for a placeholder. The target is encoded, while the visible text stays as written.
        html +=
            QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: none;\">%3</a>")
                .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), linkColor.name(), plain(link.text));
        at = link.start + link.length;
    }
    html += plain(body.mid(at));
    html += QStringLiteral("</span>");
    return html;
}

} // namespace SupportRules
