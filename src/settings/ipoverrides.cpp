/*
 * Holds the override list and the draft, and exchanges them with the service through three
 * coroutines. Text from the clipboard or a file ends up in setDraft(), and importDraft() sends it
 * as it stands. Each task keeps its outcome in locals while it waits, checks that the owner still
 * exists, and only then writes the members and emits changed(). The list is taken whole from a
 * successful reply and is never edited here.
 */
#include "ipoverrides.h"

#include "core/core.h"
#include "core/currenterror.h"
#include "core/l10n.h"
#include "platform/bytes.h"
#include "platform/smallfile.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonObject>
#include <QMimeData>

namespace {
bool isBlankDraft(const QString& text)
{
    return text.trimmed().isEmpty();
}
} // namespace

IpOverrides::IpOverrides(Core& core, QObject* parent) : QObject(parent), m_core(core) {}

// A draft of nothing but spaces and line breaks counts as blank, and a second import cannot start
// while one is running.
bool IpOverrides::canImport() const
{
    return !m_busy && !isBlankDraft(m_draft);
}

// Both limits are inclusive: 65536 UTF-16 units in all and a longest line of 2000 still pass.
bool IpOverrides::fits(const QString& text)
{
    // A file of so many bytes never decodes to more characters.
    return text.size() <= maxFileBytes && longestLine(text) <= maxLine;
}

void IpOverrides::setDraft(const QString& text)
{
    // Setting the same text emits nothing, so an editor that writes back what it was just given
    // does not start a loop.
    if (text == m_draft)
        return;
    m_draft = text;
    Q_EMIT draftChanged();
}

void IpOverrides::paste()
{
    // Text the editor cannot take counts as no text at all: the draft stays as it was.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data && data->hasText()) {
        const QString text = data->text();
        if (fits(text))
            setDraft(text);
    }
}

void IpOverrides::readFile(const QString& path)
{
    // Never waits on a FIFO or device, and refuses a file too big or with a line too long
    // before the editor sees any of it.
    SmallFileFault fault = SmallFileFault::unreadable;
    const std::optional<QString> contents = readSmallText(path, maxFileBytes, maxLine, &fault);
    if (!contents) {
        // Faults other than tooBig share the notText line. The draft is left as it was.
        m_error = fault == SmallFileFault::tooBig ? L(tooBig, {bytes(maxFileBytes)}) : L(notText);
        Q_EMIT changed();
        return;
    }
    setDraft(*contents);
}

void IpOverrides::load()
{
    // The task starts running at once and goes on after this handle is dropped. The QPointer is
    // what tells it later whether the object is still there.
    auto task = loadTask(QPointer<IpOverrides>(this), m_core);
    Q_UNUSED(task);
}

void IpOverrides::importDraft()
{
    if (!canImport())
        return;
    // Set before the signal and the request, so listeners already see the import as running and
    // canImport() turns down a repeated call.
    m_busy = true;
    m_error.reset();
    m_note.reset();
    Q_EMIT changed();
    // The draft is passed by value: typing during the request does not alter the text being sent.
    auto task = importTask(QPointer<IpOverrides>(this), m_core, m_draft);
    Q_UNUSED(task);
}

void IpOverrides::clear()
{
    auto task = clearTask(QPointer<IpOverrides>(this), m_core);
    Q_UNUSED(task);
}

QCoro::Task<> IpOverrides::loadTask(QPointer<IpOverrides> self, Core& core)
{
    std::optional<OverridesBody> body;
    std::optional<QString> failure;
    try {
        body = co_await core.send<OverridesBody>(Endpoints::overrides);
    } catch (const std::exception&) {
        // Has to be called inside the handler, while the exception is still the current one.
        failure = describeCurrentError();
    }
    // The object may have been deleted during the wait. The function is static and touches members
    // only after this check.
    if (!self)
        co_return;
    if (body)
        self->m_list = std::move(body->overrides);
    else
        self->m_error = std::move(failure);
    Q_EMIT self->changed();
}

QCoro::Task<> IpOverrides::importTask(QPointer<IpOverrides> self, Core& core, QString text)
{
    const QJsonObject body{{QStringLiteral("text"), text}};
    std::optional<OverridesBody> reply;
    std::optional<QString> failure;
    try {
        reply = co_await core.send<OverridesBody>(Endpoints::overridesImport, body);
    } catch (const std::exception&) {
        failure = describeCurrentError();
    }
    if (!self)
        co_return;
    // Reset on success and failure alike, otherwise a failed import would block later ones.
    self->m_busy = false;
    if (reply) {
        self->m_list = std::move(reply->overrides);
        // Counts the whole list after the import, not the lines just added: one new override on
        // top of four gives 5.
        self->m_note =
            L(QStringLiteral("Готово. Всего переопределений: %lld"), {QString::number(self->m_list.size())});
        self->setDraft(QString());
    } else {
        self->m_error = std::move(failure);
    }
    Q_EMIT self->changed();
}

QCoro::Task<> IpOverrides::clearTask(QPointer<IpOverrides> self, Core& core)
{
    const QJsonObject empty;
    std::optional<OverridesBody> reply;
    std::optional<QString> failure;
    try {
        reply = co_await core.send<OverridesBody>(Endpoints::overridesClear, empty);
    } catch (const std::exception&) {
        failure = describeCurrentError();
    }
    if (!self)
        co_return;
    if (reply) {
        self->m_list = std::move(reply->overrides);
        // The note states a total from an earlier import, which no longer holds after clearing.
        self->m_note.reset();
    } else {
        self->m_error = std::move(failure);
    }
    Q_EMIT self->changed();
}
