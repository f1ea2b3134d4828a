#pragma once
// The user's invitation as the service reports it, and what the screen does with its
// link: copying it, and sharing a message with it by the clipboard or a new e-mail. A
// good answer replaces the record and leaves an earlier error line in place. Answers
// that come after the owner has gone change nothing.

#include "core/account.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <optional>

class Core;

namespace InviteTexts {
// The link as the section shows it: every "https://" taken out.
QString shownLink(const QString& url);
// What sharing hands on: "Попробуй QUIB:", a space and the whole link.
QString shareMessage(const QString& url);
// The address sharing carries; none when the link does not read as one.
std::optional<QUrl> shareAddress(const QString& url);
} // namespace InviteTexts

class Invitation final : public QObject
{
    Q_OBJECT
public:
    explicit Invitation(Core& core, QObject* parent = nullptr);

    const std::optional<Referral>& ref() const { return m_ref; }
    const std::optional<QString>& error() const { return m_error; }
    // The link has been copied during this visit.
    bool copied() const { return m_copied; }

    void load();
    // Puts the whole link on the clipboard; the first copy also gives feedback.
    void copy();
    // The share menu's two ways.
    void shareByCopy();
    // Puts the message into a new e-mail; mailFailed() says when nothing on the desktop
    // took it, at once or a little later.
    void shareByMail();
    // The share message as sharing hands it on; empty without a record.
    QString shareMessage() const;

Q_SIGNALS:
    // The record or the error line changed.
    void changed();
    void copiedChanged();
    void mailFailed();

private:
    static QCoro::Task<> loadTask(QPointer<Invitation> self, Core& core);

    Core& m_core;
    std::optional<Referral> m_ref;
    std::optional<QString> m_error;
    bool m_copied = false;
};
