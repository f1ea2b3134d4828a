#include "appmodel.h"
#include "appmodel_fetch.h"

#include "core/aside.h"
#include "core/jsoncodec.h"

#include <QThreadPool>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <atomic>
#include <memory>

namespace {
// From this many servers a replaced list is let go of on a worker.
constexpr qsizetype asideServers = 1000;

std::atomic<quint64> decodes{0};

// A long list replaced is let go of on a worker: its thousands of small blocks are freed
// there, not on the GUI thread. Nothing waits for it.
// The allocator keeps the freed pages of a long list's reading for reuse; they go back to
// the system, as a list this long comes seldom.
void giveBackMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

template <typename T> void releaseAside(T old, qsizetype size)
{
    if (size < asideServers)
        return;
    static QThreadPool* const pool = Aside::newSerialPool();
    // The job holds the only reference, so the list always dies on the worker.
    pool->start([held = std::make_shared<T>(std::move(old))]() mutable {
        held.reset();
        giveBackMemory();
    });
}

void releaseAside(ServerGrouping old)
{
    const qsizetype size = old.profiles().size();
    releaseAside(std::move(old), size);
}

void releaseAside(QList<ServerGroup> old)
{
    const qsizetype size = old.size();
    releaseAside(std::move(old), size);
}

// What a reply of the server list came to, worked out where it was read.
struct ReadServers
{
    ReplyDigest digest;
    // None when the reply is the one before, or its list the one held.
    std::optional<ServerGrouping> grouped;
};
} // namespace

quint64 AppModel::serverListsDecoded()
{
    return decodes.load();
}

QCoro::Task<> AppModel::loadProfiles(bool refresh)
{
    QPointer<AppModel> self(this);
    const QString query = refresh ? QStringLiteral("refresh=1") : QString();
    // A request or a reading that fails leaves the list as it is and says why.
    try {
        const QByteArray reply = co_await m_core.sendRaw(Endpoints::profiles, query);
        if (!self)
            co_return;
        for (;;) {
            // The reply is told apart from the one before by its digest and from the list held
            // by its servers; a new list is grouped and sorted by the results held there too.
            // The GUI thread only takes the result.
            QList<Profile> held = m_profiles;
            // Built before the co_await: g++ 12 destroys a temporary inside one twice. What it
            // reads is let go of there.
            std::function<ReadServers()> work = [reply, held, last = m_profilesDigest,
                                                 probe = m_probe]() mutable {
                const QList<Profile> before = std::exchange(held, {});
                const ProbeMap results = std::exchange(probe, {});
                ReadServers out;
                out.digest = replyDigest(reply);
                if (last && *last == out.digest)
                    return out;
                ++decodes;
                QList<Profile> fresh = decodeJson<ProfilesBody>(reply).profiles;
                if (fresh != before)
                    out.grouped.emplace(std::move(fresh), results);
                if (reply.size() >= Aside::from)
                    giveBackMemory();
                return out;
            };
            ReadServers got = co_await Aside::run<ReadServers>(reply.size(), std::move(work));
            if (!self)
                co_return;
            // The list changed while the reply was read: compared again with the one held now.
            if (!m_profiles.isSharedWith(held))
                continue;
            held = {};
            if (got.grouped)
                setServers(std::move(*got.grouped));
            m_profilesDigest = got.digest;
            co_return;
        }
    } catch (const std::exception&) {
        if (self)
            setMessage(failureText());
    }
}

void AppModel::setServers(ServerGrouping grouped)
{
    // Grouped once, before anyone hears of the change.
    dropSorted();
    if (m_sortedGroups)
        releaseAside(*std::exchange(m_sortedGroups, std::nullopt));
    m_sortStale = false;
    m_groupProbes.clear();
    m_profilesDigest.reset();
    ServerGrouping old = std::exchange(m_grouping, std::move(grouped));
    m_profiles = m_grouping.profiles();
    releaseAside(std::move(old));
    Q_EMIT profilesChanged();
}

void AppModel::dropSorted()
{
    // A sort under way is for the list and results it was started with.
    ++m_sortGeneration;
    m_sortPending = false;
    if (!m_sortedGroups)
        return;
    if (m_grouping.servers() < asideSortServers) {
        m_sortedGroups.reset();
        return;
    }
    // A long list keeps its order on screen until the new one comes.
    m_sortStale = true;
}

QCoro::Task<> AppModel::sortAside(quint64 generation)
{
    const QPointer<AppModel> self(this);
    std::function<QList<ServerGroup>()> work = [grouping = m_grouping, probe = m_probe] {
        return sortedServerGroups(grouping, probe);
    };
    QList<ServerGroup> sorted = co_await Aside::run<QList<ServerGroup>>(Aside::from, std::move(work));
    if (!self || m_sortGeneration != generation) {
        releaseAside(std::move(sorted));
        co_return;
    }
    m_sortPending = false;
    m_sortStale = false;
    m_groupProbes.clear();
    std::optional<QList<ServerGroup>> old = std::exchange(m_sortedGroups, std::move(sorted));
    if (old)
        releaseAside(std::move(*old));
    Q_EMIT sortedGroupsChanged();
}

QCoro::Task<> AppModel::loadSettings()
{
    QPointer<AppModel> self(this);
    std::optional<Settings> settings;
    try {
        settings = co_await m_core.send<std::optional<Settings>>(Endpoints::settings);
    } catch (const std::exception&) {
        co_return;
    }
    if (!self || !settings)
        co_return;
    setSettings(std::move(*settings));
    setSettingsLoaded(true);
}
