/*
 * Fetches the invitation record in a coroutine and serves its link to the clipboard or a mail
 * draft. load() fills either the record or the error line and emits changed(); the copying and
 * sharing methods work from the stored record and do nothing before one has arrived.
 */
#include "invitation.h"

#include "core/core.h"
#include "core/currenterror.h"
#include "core/l10n.h"
#include "platform/haptics.h"
#include "platform/urlopener.h"

#include <QClipboard>
#include <QGuiApplication>

namespace InviteTexts {
QString shownLink(const QString& url)
{
    QString out = url;
    return out.remove(QStringLiteral("https://"));
}

QString shareMessage(const QString& url)
{
    return L(QStringLiteral("Попробуй QUIB:")) + u' ' + url;
}

std::optional<QUrl> shareAddress(const QString& url)
{
    const QUrl address(url, QUrl::StrictMode);
    if (url.isEmpty() || !address.isValid())
        return std::nullopt;
    return address;
}
} // namespace InviteTexts

Invitation::Invitation(Core& core, QObject* parent) : QObject(parent), m_core(core) {}

void Invitation::load()
{
    // Dropping the task does not cancel it: the coroutine runs on by itself and reports through
    // changed().
    auto task = loadTask(QPointer<Invitation>(this), m_core);
    Q_UNUSED(task);
}

// Static, so that nothing touches the object through `this` after the wait. `core` is a plain
// reference and has to outlive the request.
QCoro::Task<> Invitation::loadTask(QPointer<Invitation> self, Core& core)
{
    std::optional<Referral> ref;
    std::optional<QString> failure;
    try {
        ref = co_await core.send<Referral>(Endpoints::referral);
    } catch (const std::exception&) {
        // Called inside the catch, while the exception is still the current one.
        failure = describeCurrentError();
    }
    // The object may have been destroyed during the wait.
    if (!self)
        co_return;
    // A good answer replaces the record and leaves an earlier error line in place.
    if (ref)
        self->m_ref = std::move(ref);
    else
        self->m_error = std::move(failure);
    Q_EMIT self->changed();
}

void Invitation::copy()
{
    if (!m_ref)
        return;
    QClipboard* board = QGuiApplication::clipboard();
    board->clear();
    board->setText(m_ref->url);
    // Later copies still write the clipboard, but give no second feedback or signal.
    if (!m_copied) {
        m_copied = true;
        Haptics::shared().request(Haptics::Kind::success);
        Q_EMIT copiedChanged();
    }
}

QString Invitation::shareMessage() const
{
    return m_ref ? InviteTexts::shareMessage(m_ref->url) : QString();
}

void Invitation::shareByCopy()
{
    if (m_ref)
        QGuiApplication::clipboard()->setText(shareMessage());
}

void Invitation::shareByMail()
{
    if (!m_ref)
        return;
    // The message is percent-encoded so that a character such as "&" in the link, sent as %26,
    // does not end the body early.
    QUrl mail(QStringLiteral("mailto:"));
    mail.setQuery(QStringLiteral("body=") + QString::fromLatin1(QUrl::toPercentEncoding(shareMessage())),
                  QUrl::StrictMode);
    UrlOpener::open(mail, this, [this](const QUrl&) { Q_EMIT mailFailed(); });
}
