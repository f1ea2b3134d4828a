#include "noticefeed.h"

#include "core/account.h"
#include "core/core.h"
#include "corenotifier.h"
#include "noticeread.h"
#include "platform/preferences.h"

#include <QCoroSignal>
#include <QPointer>
#include <QSet>

#include <memory>

namespace {

// Sends a notice request whose reply and failure do not matter.
template <class Body> QCoro::Task<> postQuietly(Core* core, Endpoint to, Body body)
{
    try {
        co_await core->send<OkBody>(to, std::move(body));
    } catch (...) {
    }
}
} // namespace

// Ends an edit when its request is done, unless the feed went away meanwhile.
class NoticeFeed::EditScope final
{
public:
    EditScope(NoticeFeed* feed, quint64 id) : m_feed(feed), m_id(id) {}
    ~EditScope()
    {
        if (m_feed)
            m_feed->endEdit(m_id);
    }
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;

private:
    QPointer<NoticeFeed> m_feed;
    quint64 m_id;
};

// Counts a running reload; once none runs, ended edits are forgotten.
class NoticeFeed::LoadScope final
{
public:
    explicit LoadScope(NoticeFeed* feed) : m_feed(feed) { ++feed->m_loadsRunning; }
    ~LoadScope()
    {
        if (m_feed && --m_feed->m_loadsRunning == 0)
            m_feed->m_edits.removeIf([](const Edit& e) { return e.endedAt != 0; });
    }
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;

private:
    QPointer<NoticeFeed> m_feed;
};

NoticeFeed::NoticeFeed(Core& core, LoggedIn loggedIn, QObject* parent)
    : QObject(parent), m_core(core), m_loggedIn(std::move(loggedIn))
{
}

int NoticeFeed::unreadNotices() const
{
    return int(
        std::count_if(m_notices.begin(), m_notices.end(), [](const Notice& n) { return n.isUnread(); }));
}

std::optional<Notice> NoticeFeed::importantNotice(const QStringList& shown) const
{
    const QSet<QString> skip(shown.begin(), shown.end());
    for (const Notice& n : m_notices) {
        if (n.isImportant() && n.isActive() && !skip.contains(n.id))
            return n;
    }
    return std::nullopt;
}

quint64 NoticeFeed::beginEdit(Change change)
{
    QList<Notice> changed = m_notices;
    change(changed);
    setNotices(std::move(changed));
    const quint64 id = ++m_stamp;
    m_edits.append(Edit{id, 0, std::move(change)});
    return id;
}

void NoticeFeed::endEdit(quint64 id)
{
    ++m_stamp;
    if (m_loadsRunning == 0) {
        m_edits.removeIf([id](const Edit& e) { return e.id == id; });
        return;
    }
    for (Edit& e : m_edits)
        if (e.id == id)
            e.endedAt = m_stamp;
}

void NoticeFeed::setNotices(QList<Notice> notices)
{
    if (notices == m_notices)
        return;
    m_notices = std::move(notices);
    ++m_version;
    Q_EMIT noticesChanged();
}

QCoro::Task<> NoticeFeed::loadNotices()
{
    QPointer<NoticeFeed> self(this);
    const LoadScope running(this);
    const quint64 sentAt = m_stamp;
    QByteArray reply;
    try {
        reply = co_await m_core.sendRaw(Endpoints::notices);
    } catch (...) {
        co_return;
    }
    if (!self)
        co_return;
    // The same reply as the last good one is not read again.
    // Built before the co_await: g++ 12 destroys a temporary inside one twice.
    QList<Notice> previous;
    if (m_lastRead)
        previous = *m_lastRead;
    auto reading = NoticeRead::readAside(std::move(reply), m_lastDigest, std::move(previous));
    NoticeRead::Read read = co_await std::move(reading);
    if (!self)
        co_return;
    QList<Notice> loaded;
    if (read.same && m_lastRead) {
        loaded = *m_lastRead;
    } else {
        if (!read.notices)
            co_return;
        m_lastDigest = read.digest;
        m_lastRead = read.notices;
        loaded = std::move(*read.notices);
    }
    for (const Edit& e : std::as_const(m_edits))
        if (e.endedAt == 0 || e.endedAt > sentAt)
            e.change(loaded);
    setNotices(std::move(loaded));
    announceNew();
}

void NoticeFeed::announceNew()
{
    UserDefaults& defaults = UserDefaults::standard();
    const bool known = defaults.contains(Prefs::noticesShown.key);
    const QStringList stored = Prefs::noticesShown.value(defaults);
    // The same notices and the same remembered ids as the last time: nothing in them is
    // news, and what would be remembered is what is.
    if (known && m_announced && m_announced->version == m_version && m_announced->stored == stored)
        return;
    const QSet<QString> before(stored.begin(), stored.end());
    QSet<QString> shown = before;

    // Only the newest notices are news; an id too long to remember is never announced,
    // or it would be announced again on every load. The first feed ever loaded here is
    // only recorded: its notices are not news.
    const qsizetype window = std::min(m_notices.size(), shownMemory);
    QStringList keep;
    QSet<QString> kept;
    qsizetype posted = 0;
    qsizetype more = 0;
    for (qsizetype i = 0; i < window; ++i) {
        const Notice& n = m_notices.at(i);
        if (n.id.size() > maxIdLength)
            continue;
        if (!n.seen && !n.isRead() && !shown.contains(n.id)) {
            if (known && posted < notificationsPerLoad) {
                CoreNotifier::shared().notify(n);
                ++posted;
            } else if (known) {
                ++more;
            }
            shown.insert(n.id);
        }
        if (shown.contains(n.id) && !kept.contains(n.id)) {
            kept.insert(n.id);
            keep.append(n.id);
        }
    }
    if (more > 0)
        CoreNotifier::shared().notifyMore(more);

    // The settings file is written only when the remembered set changed.
    const bool write = !known || kept != before;
    if (write)
        Prefs::noticesShown.set(keep, defaults);
    m_announced = Announced{m_version, write ? keep : stored};
}

QCoro::Task<> NoticeFeed::askNotices(const QObject* cancelScope)
{
    if (!m_loggedIn || !m_loggedIn())
        co_return;
    QPointer<NoticeFeed> self(this);
    // Tied to the scope now, while the pointer is surely good.
    const auto pause = std::make_unique<ScopedWait>(cancelScope);
    // A feed that goes away mid-pause lets the task end instead of leaving it suspended.
    pause->alsoEndWith(this);
    co_await loadNotices();
    if (!self)
        co_return;
    pause->start(m_sleeper, askPause);
    if (!pause->isOver())
        co_await qCoro(pause.get(), &ScopedWait::over);
    if (!self)
        co_return;
    co_await loadNotices();
}

QCoro::Task<> NoticeFeed::dismissNotices(QStringList ids, bool undo)
{
    QStringList target = ids;
    if (target.isEmpty()) {
        for (const Notice& n : std::as_const(m_notices)) {
            if (n.isActive())
                target.append(n.id);
        }
    }
    const QSet<QString> targets(target.begin(), target.end());
    const EditScope edit(this, beginEdit([targets, undo](QList<Notice>& notices) {
                             for (Notice& n : notices) {
                                 if (targets.contains(n.id)) {
                                     n.dismissed = !undo;
                                     n.seen = true;
                                 }
                             }
                         }));
    NoticesDismissBody body;
    body.ids = target;
    body.undo = undo;
    co_await postQuietly(&m_core, Endpoints::noticesDismiss, std::move(body));
}

QCoro::Task<> NoticeFeed::clearDismissedNotices()
{
    const EditScope edit(this, beginEdit([](QList<Notice>& notices) {
                             notices.removeIf([](const Notice& n) { return n.isRead(); });
                         }));
    const QJsonObject empty;
    co_await postQuietly(&m_core, Endpoints::noticesClear, empty);
}

QCoro::Task<> NoticeFeed::markNoticesSeen()
{
    if (unreadNotices() == 0)
        co_return;
    QPointer<NoticeFeed> self(this);
    const NoticesSeenBody all;
    co_await postQuietly(&m_core, Endpoints::noticesSeen, all);
    if (!self)
        co_return;
    // What the service was asked to mark: the notices known here.
    QSet<QString> known;
    for (const Notice& n : std::as_const(m_notices))
        known.insert(n.id);
    endEdit(beginEdit([known](QList<Notice>& notices) {
        for (Notice& n : notices)
            if (known.contains(n.id))
                n.seen = true;
    }));
}

QCoro::Task<> NoticeFeed::markImportantShown(QString id)
{
    UserDefaults& defaults = UserDefaults::standard();
    QStringList remembered = Prefs::noticePopupShown.value(defaults);
    if (!remembered.contains(id)) {
        remembered.append(id);
        if (remembered.size() > popupMemory)
            remembered = remembered.mid(remembered.size() - popupMemory);
    }
    Prefs::noticePopupShown.set(remembered, defaults);

    const EditScope edit(this, beginEdit([id](QList<Notice>& notices) {
                             for (Notice& n : notices)
                                 if (n.id == id)
                                     n.seen = true;
                         }));
    NoticesSeenBody one;
    one.ids.append(id);
    co_await postQuietly(&m_core, Endpoints::noticesSeen, std::move(one));
}
