/*
 * Runs the chat's operations as coroutines over one shared state. Each operation takes the shared
 * pointer by value, changes the state, emits a signal, awaits the service and then merges the
 * answer into whatever the state has become meanwhile. m_waiting ties them together: it blocks a
 * second send and makes the background poll skip its loads while awaitReply() does its own. The
 * service client is held weakly, so it is looked up again for each request, and its loss becomes
 * an error text or the end of a loop.
 */
#include "supportchat.h"

#include "core/account.h"
#include "core/core.h"
#include "core/currenterror.h"
#include "platform/haptics.h"

#include <QClipboard>
#include <QCoroSignal>
#include <QGuiApplication>
#include <QJsonObject>

#include <algorithm>

// An empty sleeper is replaced by the real one, so pauses always have something to wait with. An
// empty clock stays empty, and now() then reads the system time.
SupportChat::SupportChat(Core& core, Clock clock, Sleeper sleeper)
    : m_core(&core), m_clock(std::move(clock)),
      m_sleeper(sleeper ? std::move(sleeper) : ScopedWait::realSleeper())
{
    m_codeAt = now();
}

SupportChat::Ptr SupportChat::create(Core& core, Clock clock, Sleeper sleeper)
{
    // The constructor is private, so std::make_shared could not reach it. Creation goes through
    // here because the operations need a shared pointer to hold.
    return Ptr(new SupportChat(core, std::move(clock), std::move(sleeper)));
}

bool SupportChat::codeValid() const
{
    if (!m_code)
        return false;
    // Without a lifetime from the service 600 s are used. A code received at 12:00:00 is then
    // valid up to 12:09:59.999 and no longer at 12:10:00, as the comparison is strict.
    const double validity = double(m_code->expiresIn.value_or(codeLifetimeDefault));
    return double(m_codeAt.msecsTo(now())) < validity * 1000.0;
}

// An empty sleeper leaves the present one in place, whereas an empty clock goes back to the system
// time. The code's start is taken anew so that it is measured on the same clock as now().
void SupportChat::setTiming(Clock clock, Sleeper sleeper)
{
    m_clock = std::move(clock);
    if (sleeper)
        m_sleeper = std::move(sleeper);
    m_codeAt = now();
}

void SupportChat::setDraft(const QString& draft)
{
    // Stops the circle between field and draft: the view writes each edit here, and draftChanged
    // leads back to the field.
    if (draft == m_draft)
        return;
    m_draft = draft;
    Q_EMIT draftChanged();
}

void SupportChat::setMessages(QList<SupportMessage> messages)
{
    // A poll that brings the same list ends here, without a signal and so without a pass over the
    // rows.
    if (messages == m_messages)
        return;
    m_messages = std::move(messages);
    Q_EMIT messagesChanged();
}

void SupportChat::setCodeCopied(bool copied)
{
    if (copied == m_codeCopied)
        return;
    m_codeCopied = copied;
    Haptics::shared().request(Haptics::Kind::success);
}

// QCoro tasks begin to run when they are called and go on after the Task object is destroyed, so
// dropping it here cancels nothing.
void SupportChat::start(QCoro::Task<> task)
{
    Q_UNUSED(task);
}

// Works on `this` without holding a shared pointer, so the caller must keep the chat alive across
// the await, as awaitReply() does with its own.
QCoro::Task<> SupportChat::pause(std::chrono::milliseconds duration)
{
    // The wait also ends when the service client goes, so nothing waits on a dead client.
    const auto wait = std::make_unique<ScopedWait>(m_core.data());
    // The wait may be over as soon as it starts. Its signal would then have passed already, and
    // awaiting it would never resume, hence the check before co_await.
    wait->start(m_sleeper, duration);
    if (!wait->isOver())
        co_await qCoro(wait.get(), &ScopedWait::over);
}

QCoro::Task<> SupportChat::load(Ptr self, bool force)
{
    // While a reply is awaited, awaitReply() loads at its own pace with `force` set; the slower
    // poll stands aside.
    if (!force && self->m_waiting)
        co_return;
    std::optional<ChatState> state;
    if (Core* core = self->m_core) {
        try {
            state = co_await core->send<ChatState>(Endpoints::supportChat);
        } catch (const std::exception&) {
            state.reset();
        }
    }
    if (!state) {
        // Only a failure before any answer marks the chat unavailable. Once a load has succeeded,
        // a failed one leaves the conversation as it is, and a later success can still replace the
        // false.
        if (!self->m_enabled) {
            self->m_enabled = false;
            Q_EMIT self->stateChanged();
        }
        co_return;
    }
    // Merges with the messages as they are after the await, so an echo added while the request was
    // under way takes part.
    SupportRules::LoadMerged merged = SupportRules::loadMerge(self->m_messages, *state, self->m_humanAsked);
    self->m_enabled = merged.enabled;
    self->m_humanAsked = merged.humanAsked;
    self->m_lastTyping = merged.lastTyping;
    // No list in the result means that the present messages stay.
    if (merged.messages)
        self->setMessages(std::move(*merged.messages));
    Q_EMIT self->stateChanged();
}

void SupportChat::tellError(const QString& error)
{
    m_error = error;
    Q_EMIT stateChanged();
}

// The text is taken before the draft is cleared, and an empty or blank draft sends nothing. The
// echo is shown at once; success merges the answer and waits for a reply, failure removes the echo
// and sets the error.
QCoro::Task<> SupportChat::send(Ptr self)
{
    const QString text = self->sendable();
    if (text.isEmpty() || self->m_waiting)
        co_return;
    self->setDraft(QString());
    self->m_error.reset();
    QList<SupportMessage> withEcho = self->m_messages;
    withEcho.append(SupportMessage::local(text, self->now()));
    // Set before setMessages(), whose signal already makes the view read the waiting state.
    self->m_waiting = true;
    self->setMessages(std::move(withEcho));
    Q_EMIT self->stateChanged();
    // Taken after the echo was added and before the request, so the echo counts as known and
    // whatever the service adds counts as new.
    const QSet<QString> before = SupportRules::ids(self->m_messages);

    std::optional<ChatSent> sent;
    std::optional<QString> failure;
    Core* core = self->m_core;
    if (!core) {
        failure = APIError(Core::noAnswerText).errorDescription();
    } else {
        const ChatReq req{text};
        try {
            sent = co_await core->send<ChatSent>(Endpoints::supportSend, req);
        } catch (const std::exception&) {
            failure = describeCurrentError();
        }
    }
    if (sent) {
        SupportRules::SendMerged merged = SupportRules::sendMerge(self->m_messages, *sent);
        self->setMessages(merged.kept + merged.appended);
        co_await awaitReply(self, before);
    } else {
        self->setMessages(SupportRules::purgeEchoes(self->m_messages));
        // Text typed meanwhile stays; only an empty field gets the failed text back.
        if (self->m_draft.isEmpty())
            self->setDraft(text);
        self->m_error = failure;
    }
    // Reached only after awaitReply() has ended, so another send is blocked for the whole wait and
    // not just for the request.
    self->m_waiting = false;
    Q_EMIT self->stateChanged();
}

// The limit is tested before each round. With instant answers the rounds begin at 0, 2.5, 5 and so
// on up to 87.5 s, and the test at 90 s ends the wait without an error.
QCoro::Task<> SupportChat::awaitReply(Ptr self, QSet<QString> before)
{
    const QDateTime start = self->now();
    while (self->m_core) {
        if (start.msecsTo(self->now()) >= replyLimitMs)
            break;
        // Tested before the first pause too, so a reply that came with the answer to the send ends
        // the wait at once.
        if (SupportRules::replyArrived(self->m_messages, before, self->m_lastTyping))
            break;
        co_await self->pause(replyStep);
        if (!self->m_core)
            break;
        co_await load(self, true);
    }
}

QCoro::Task<> SupportChat::askHuman(Ptr self)
{
    self->m_askingHuman = true;
    Q_EMIT self->stateChanged();
    // Remembered before the request, so that a message the request itself brings about is seen as
    // new by awaitReply().
    const QSet<QString> before = SupportRules::ids(self->m_messages);
    std::optional<QString> failure;
    Core* core = self->m_core;
    if (!core) {
        failure = APIError(Core::noAnswerText).errorDescription();
    } else {
        const QJsonObject empty;
        try {
            co_await core->send<OkBody>(Endpoints::supportHuman, empty);
        } catch (const std::exception&) {
            failure = describeCurrentError();
        }
    }
    if (failure) {
        self->m_error = failure;
        self->m_askingHuman = false;
        Q_EMIT self->stateChanged();
        co_return;
    }
    self->m_humanAsked = true;
    // From here the call counts as a wait for a reply: sending is blocked and the poll skips its
    // loads until the wait ends.
    self->m_waiting = true;
    Q_EMIT self->stateChanged();
    co_await load(self, true);
    co_await awaitReply(self, before);
    self->m_waiting = false;
    self->m_askingHuman = false;
    Q_EMIT self->stateChanged();
}

QCoro::Task<> SupportChat::getCode(Ptr self)
{
    self->m_gettingCode = true;
    Q_EMIT self->stateChanged();
    std::optional<SupportCode> code;
    std::optional<QString> failure;
    Core* core = self->m_core;
    if (!core) {
        failure = APIError(Core::noAnswerText).errorDescription();
    } else {
        try {
            code = co_await core->send<SupportCode>(Endpoints::supportCode);
        } catch (const std::exception&) {
            failure = describeCurrentError();
        }
    }
    if (code) {
        // The lifetime runs from the arrival of the answer, not from the press. On failure the old
        // code and its time are left untouched.
        self->m_codeAt = self->now();
        self->setCodeCopied(false);
        self->m_code = std::move(code);
    } else {
        self->m_error = failure;
    }
    self->m_gettingCode = false;
    Q_EMIT self->stateChanged();
}

// A fetched code is not copied by the same press: the fetch only shows it, and the next press
// finds it valid and copies it.
void SupportChat::pressCode(Ptr self)
{
    if (self->codeValid()) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(self->m_code->code);
        self->setCodeCopied(true);
        Q_EMIT self->stateChanged();
        return;
    }
    start(getCode(self));
}

// The period starts when a load ends, so with loads of 2 s the requests begin 17 s apart.
// Destroying `scope` ends the pause as well, and the loop then lets go of the chat.
QCoro::Task<> SupportChat::poll(Ptr self, QPointer<QObject> scope)
{
    while (scope) {
        co_await load(self, false);
        if (!scope)
            break;
        const auto wait = std::make_unique<ScopedWait>(scope.data());
        wait->start(self->m_sleeper, pollPeriod);
        if (!wait->isOver())
            co_await qCoro(wait.get(), &ScopedWait::over);
    }
}

std::optional<QString> SupportChat::bubbleStart(const QString& body, qsizetype maxChars, qsizetype maxLines)
{
    qsizetype cut = std::min(body.size(), maxChars);
    qsizetype breaks = 0;
    // The break that completes maxLines lines becomes the cut. With maxLines 2, "a\nb\nc" is cut
    // at index 3 and gives "a\nb…".
    for (qsizetype i = 0; i < cut; ++i) {
        if (body[i] == u'\n' && ++breaks == maxLines) {
            cut = i;
            break;
        }
    }
    if (cut == body.size())
        return std::nullopt;
    // A link or word cut in half would read as something else: a cut inside one moves back
    // to a blank in the start's last quarter, else it stays mid-word but never splits a
    // surrogate pair.
    if (!body[cut].isSpace()) {
        // Only the last quarter is searched: the start stays a few thousand steps whatever
        // the body's length.
        qsizetype blank = cut - 1;
        // For a cut at 1000 the search goes from 999 down to 750; a blank at 940 moves the cut
        // there. The lower bound of 1 keeps a leading blank from leaving an empty start.
        const qsizetype floor = std::max<qsizetype>(1, cut - cut / 4);
        while (blank >= floor && !body[blank].isSpace())
            --blank;
        if (blank >= floor)
            cut = blank;
        else if (cut > 0 && body[cut - 1].isHighSurrogate())
            --cut;
    }
    // The ellipsis comes on top of the cut, so the result can be one character longer than
    // maxChars.
    return body.left(cut) + QChar(0x2026);
}
