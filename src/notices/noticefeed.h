#pragma once
// The client's copy of the service's notice feed, newest first, and what the user does
// with it. Every operation swallows the service's failures: the list then keeps its
// last good content, and no message is shown. The app model owns one feed and forwards
// its notice operations to it.

#include "notice.h"
#include "noticeread.h"
#include "platform/scopedwait.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class Core;

class NoticeFeed final : public QObject
{
    Q_OBJECT
public:
    // Whether the last status says an account is logged in.
    using LoggedIn = std::function<bool()>;

    // The pause between the two loads of askNotices().
    static constexpr std::chrono::milliseconds askPause{4000};
    // How many popped-up important notices are remembered.
    static constexpr qsizetype popupMemory = 100;
    // Only the newest this many notices of a load are announced and remembered as announced.
    static constexpr qsizetype shownMemory = 500;
    // A notice id longer than this is neither announced nor remembered.
    static constexpr qsizetype maxIdLength = 256;
    // System notifications one load posts at most; beyond them, one summary says how many more.
    static constexpr qsizetype notificationsPerLoad = 3;

    NoticeFeed(Core& core, LoggedIn loggedIn, QObject* parent = nullptr);

    void setSleeper(ScopedWait::Sleeper sleeper) { m_sleeper = std::move(sleeper); }

    const QList<Notice>& notices() const { return m_notices; }
    // Notices neither seen nor in the read list.
    int unreadNotices() const;
    // The newest active "warn" notice whose id is not in `shown`.
    std::optional<Notice> importantNotice(const QStringList& shown) const;

    // Reloads the feed; a good reply replaces the list, then new notices are announced
    // as system notifications. Local changes the reply may predate are made again on it.
    // A reply equal to the last good one is not read again; a large one is read off the
    // GUI thread.
    QCoro::Task<> loadNotices();
    // While logged in: loads, pauses 4 s, loads again. The destruction of `cancelScope`
    // (a screen that went away) cuts the pause short; the second load still runs.
    QCoro::Task<> askNotices(const QObject* cancelScope = nullptr);
    // Moves the notices (every active one for an empty list) to the read list, or back
    // with `undo`; either way they become seen. Local change first, then the request.
    QCoro::Task<> dismissNotices(QStringList ids, bool undo);
    // Drops the read list here and on the service.
    QCoro::Task<> clearDismissedNotices();
    // With unread notices: asks the service to mark all seen, then marks all seen here.
    QCoro::Task<> markNoticesSeen();
    // Remembers that the important notice popped up ("noticePopupShown") and marks it seen.
    QCoro::Task<> markImportantShown(QString id);

Q_SIGNALS:
    // The list changed (never for an assignment of an equal list).
    void noticesChanged();

private:
    using Change = std::function<void(QList<Notice>&)>;
    // A local change and the span of the request that tells the service of it. A reload
    // sent before the request ended may carry the service's state from before the change,
    // so the change is made again on its reply.
    struct Edit
    {
        quint64 id = 0;
        quint64 endedAt = 0; // 0 while its request runs
        Change change;
    };
    class EditScope;
    class LoadScope;

    // Makes the change here and keeps it until no reload can predate it.
    quint64 beginEdit(Change change);
    void endEdit(quint64 id);
    void setNotices(QList<Notice> notices);
    void announceNew();

    // The list as last announced, by its version, and the ids then remembered.
    struct Announced
    {
        quint64 version = 0;
        QStringList stored;
    };

    Core& m_core;
    LoggedIn m_loggedIn;
    ScopedWait::Sleeper m_sleeper = ScopedWait::realSleeper();
    QList<Notice> m_notices;
    quint64 m_version = 0; // counts changes of m_notices
    std::optional<Announced> m_announced;
    // What the last good reply is told by, and what it read as, sorted.
    std::optional<NoticeRead::Digest> m_lastDigest;
    std::optional<QList<Notice>> m_lastRead;
    // Counts edit starts and ends; a reload notes it when sent.
    quint64 m_stamp = 0;
    QList<Edit> m_edits;
    int m_loadsRunning = 0;
};
