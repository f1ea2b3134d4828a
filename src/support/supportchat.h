#pragma once
// The state of one visit to the support chat and its operations: load, send with the
// local echo, the reply wait, the request for a person and the support code. It lives on
// the heap, shared by the screen and by the tasks the buttons start: a send or a request
// for a person runs to its end, reply wait included, after the screen has gone.

#include "platform/scopedwait.h"
#include "supportrecords.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Core;

class SupportChat final : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    using Sleeper = ScopedWait::Sleeper;
    using Ptr = std::shared_ptr<SupportChat>;

    static constexpr std::chrono::milliseconds pollPeriod{15000};
    static constexpr std::chrono::milliseconds replyStep{2500};
    static constexpr qint64 replyLimitMs = 90000;
    static constexpr qint64 codeLifetimeDefault = 600; // seconds

    static Ptr create(Core& core, Clock clock = {}, Sleeper sleeper = {});

    // The visit's state.
    const QList<SupportMessage>& messages() const { return m_messages; }
    const QString& draft() const { return m_draft; }
    bool waiting() const { return m_waiting; }
    const std::optional<QString>& error() const { return m_error; }
    std::optional<bool> enabled() const { return m_enabled; }
    bool humanAsked() const { return m_humanAsked; }
    bool askingHuman() const { return m_askingHuman; }
    bool lastTyping() const { return m_lastTyping; }
    // The support code.
    const std::optional<SupportCode>& code() const { return m_code; }
    bool codeCopied() const { return m_codeCopied; }
    bool gettingCode() const { return m_gettingCode; }
    bool codeValid() const;

    // Tests move time and wake the pauses; set before anything runs.
    void setTiming(Clock clock, Sleeper sleeper);

    void setDraft(const QString& draft);
    // Puts `error` on the error line, as a failed send does, until the next send (a link
    // of the conversation that nothing on the desktop could open).
    void tellError(const QString& error);
    // The draft trimmed of white space and line breaks: what a send would send.
    QString sendable() const { return m_draft.trimmed(); }
    bool canSend() const { return !m_waiting && !sendable().isEmpty(); }

    // The start a bubble shows of a body longer than `maxChars` characters or `maxLines`
    // lines, ending at a space or line break where one is near the cut, then "…"; none
    // when the whole body fits.
    static std::optional<QString> bubbleStart(const QString& body, qsizetype maxChars, qsizetype maxLines);

    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }
    const Sleeper& sleeper() const { return m_sleeper; }

    // Operations. Each keeps the chat alive while it runs.
    static QCoro::Task<> load(Ptr self, bool force);
    static QCoro::Task<> send(Ptr self);
    static QCoro::Task<> awaitReply(Ptr self, QSet<QString> before);
    static QCoro::Task<> askHuman(Ptr self);
    static QCoro::Task<> getCode(Ptr self);
    // A press on the code row: copies a valid code, else fetches one.
    static void pressCode(Ptr self);
    // Loads now and then every 15 s after each load, until `scope` is destroyed.
    static QCoro::Task<> poll(Ptr self, QPointer<QObject> scope);

    // Started and not awaited; the task keeps the chat alive.
    static void start(QCoro::Task<> task);

Q_SIGNALS:
    void messagesChanged();
    void draftChanged();
    void stateChanged(); // waiting, error, enabled, person, code

private:
    SupportChat(Core& core, Clock clock, Sleeper sleeper);
    QCoro::Task<> pause(std::chrono::milliseconds duration);
    void setMessages(QList<SupportMessage> messages);
    void setCodeCopied(bool copied);

    QPointer<Core> m_core;
    Clock m_clock;
    Sleeper m_sleeper;

    QList<SupportMessage> m_messages;
    QString m_draft;
    bool m_waiting = false;
    std::optional<QString> m_error;
    std::optional<bool> m_enabled;
    bool m_humanAsked = false;
    bool m_askingHuman = false;
    bool m_lastTyping = false;

    std::optional<SupportCode> m_code;
    QDateTime m_codeAt;
    bool m_codeCopied = false;
    bool m_gettingCode = false;
};
