/*
 * Measures the servers and answers from the results: the best of a group, and lists ordered by
 * speed. measure() fetches, applyProbe() stores the results by server name in m_probe, and the
 * const readers work from there. Those readers fill two caches, m_groupProbes and m_sortedGroups,
 * and m_sortStale marks an order that does not fit the current results.
 */
#include "appmodel.h"
#include "appmodel_fetch.h"

#include "core/l10n.h"

#include <algorithm>

namespace {

bool usable(const ProbeResult& r)
{
    // fastestOf() dereferences rtt after this test, so a result without rtt must count as failed.
    return !r.failed();
}

} // namespace

QCoro::Task<> AppModel::findWorking()
{
    if (m_busy)
        co_return;
    QPointer<AppModel> self(this);
    setMessage(std::nullopt);
    // With no selection, connect() asks the service for an automatic choice. loadProfiles()
    // reports its own failure, so connecting is tried even with the old list.
    selectQuietly(std::nullopt);
    co_await loadProfiles(true);
    if (self)
        co_await connect();
}

bool AppModel::canFindWorking() const
{
    if (m_busy || !m_message)
        return false;
    // The failure is recognised by its wording alone, so a text changed where the message is set
    // must be changed here too.
    static const QStringList connectFailures = {
        QStringLiteral("Не удалось подключиться"),
        QStringLiteral("Интернет есть, но наши серверы недоступны в этой сети"),
        QStringLiteral("Не получилось. Попробуйте ещё раз"),
    };
    static const QString noReply = QStringLiteral("Сервер не отвечает");
    const QString& m = *m_message;
    // The message may hold the source text or its translation, so both are compared.
    const auto matches = [&m](const QString& text) { return m == text || m == L(text); };
    return std::any_of(connectFailures.begin(), connectFailures.end(), matches) || m.startsWith(noReply) ||
           m.startsWith(L(noReply));
}

QCoro::Task<> AppModel::measure()
{
    if (m_probing)
        co_return;
    if (m_vpn == VpnStatus::connected) {
        // Pings through the tunnel would measure the tunnel, not the servers.
        setMessage(L(disconnectToProbeText));
        co_return;
    }
    QPointer<AppModel> self(this);
    setProbing(true);
    setMessage(std::nullopt);

    // fetchOrSay() shows a failure itself and returns nothing, so the probing flag below is
    // cleared on failure too.
    const std::optional<ProbeBody> body = co_await fetchOrSay<ProbeBody>(Endpoints::probe);
    if (!self)
        co_return;
    if (body)
        applyProbe(body->results);
    setProbing(false);
}

void AppModel::applyProbe(const QList<ProbeResult>& results)
{
    ProbeMap byName;
    for (const ProbeResult& r : results)
        byName.insert(r.name, r);
    // Stored before the checks, so an empty reply also clears the earlier results. If a name comes
    // twice, the later result stays.
    setProbe(std::move(byName));

    if (results.isEmpty()) {
        setMessage(L(noServersProbedText));
        return;
    }
    if (std::any_of(results.begin(), results.end(), usable))
        return;
    // The first result that carries an error gives the reason for all; if none does, noAnswerText
    // stands in.
    const auto withError =
        std::find_if(results.begin(), results.end(), [](const ProbeResult& r) { return r.error; });
    const QString error = withError != results.end() ? *withError->error : noAnswerText;
    setMessage(L(noServerAnsweredText, {L(error)}));
}

std::optional<ProbeResult> AppModel::groupProbe(const ServerGroup& group) const
{
    if (m_probe.isEmpty())
        return std::nullopt;
    std::optional<ProbeResult> best;
    // Tells whether group is an element of m_sortedGroups by its address. std::less orders
    // unrelated pointers too, which the plain operator does not promise.
    const std::less<const ServerGroup*> before;
    if (m_sortedGroups && !m_sortStale && !group.profiles.isEmpty() &&
        !before(&group, m_sortedGroups->constData()) &&
        before(&group, m_sortedGroups->constData() + m_sortedGroups->size())) {
        // A group of sortedGroups(): its first server is the fastest usable one, the
        // first of equal pings, if any is.
        const auto it = m_probe.constFind(group.profiles.first().name);
        if (it != m_probe.constEnd() && usable(*it))
            best = *it;
    } else {
        best = fastestOf(group);
    }
    // During a measurement a missing result stays unknown; only afterwards is it reported as no
    // link, under the group's id.
    if (best || m_probing)
        return best;
    ProbeResult noLink;
    noLink.name = group.id;
    noLink.error = noLinkText;
    return noLink;
}

std::optional<ProbeResult> AppModel::fastestOf(const ServerGroup& group) const
{
    std::optional<ProbeResult> best;
    // With pings 40, 25 and 25 the second server is taken, and the third does not replace it.
    for (const Profile& p : group.profiles) {
        const auto it = m_probe.constFind(p.name);
        if (it == m_probe.constEnd() || !usable(*it))
            continue;
        // Strictly faster only: the first of equal pings wins.
        if (!best || *it->rtt < *best->rtt)
            best = *it;
    }
    return best;
}

std::optional<ProbeResult> AppModel::probeFor(const QString& key) const
{
    if (key.startsWith(QLatin1String("country:"))) {
        // Asked at every layout of the home card: a group's best is worked out once.
        if (const auto known = m_groupProbes.constFind(key); known != m_groupProbes.cend())
            return *known;
        const ServerGroup* group = m_grouping.find(key);
        const std::optional<ProbeResult> best = group ? groupProbe(*group) : std::nullopt;
        // A key with no group is stored as well, so it is not searched for again.
        m_groupProbes.insert(key, best);
        return best;
    }
    const auto it = m_probe.constFind(key);
    return it != m_probe.constEnd() ? std::optional<ProbeResult>(*it) : std::nullopt;
}

namespace {
// Ping decides first and the name only breaks ties: 25 with "B" comes before 40 with "A".
struct SortKey
{
    qint64 ping;
    QList<uint> name;
    bool operator<(const SortKey& o) const { return std::tie(ping, name) < std::tie(o.ping, o.name); }
};

SortKey sortKey(const Profile& p, const ProbeMap& probe)
{
    return {sortingPing(p, probe), serverNameKey(p.name)};
}
} // namespace

QList<Profile> AppModel::sortedProfiles() const
{
    if (m_probe.isEmpty())
        return m_profiles;
    struct Keyed
    {
        SortKey key;
        Profile profile;
    };
    // Each key is worked out once here, not at every comparison of the sort. Servers with equal
    // keys keep their order in the list.
    QList<Keyed> keyed;
    keyed.reserve(m_profiles.size());
    for (const Profile& p : m_profiles)
        keyed.append({sortKey(p, m_probe), p});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    QList<Profile> out;
    out.reserve(keyed.size());
    for (Keyed& k : keyed)
        out.append(std::move(k.profile));
    return out;
}

// The reference points into m_sortedGroups, which setServers() and sortAside() replace, so it must
// not be kept across a wait.
const QList<ServerGroup>& AppModel::sortedGroups() const
{
    if (m_sortedGroups && !m_sortStale)
        return *m_sortedGroups;
    const auto take = [this](QList<ServerGroup> groups) -> const QList<ServerGroup>& {
        m_sortStale = false;
        return m_sortedGroups.emplace(std::move(groups));
    };
    if (m_probe.isEmpty())
        return take(m_grouping.groups());
    // A list read from the service comes sorted by the results held when it was read.
    if (const QList<ServerGroup>* ready = m_grouping.sortedFor(m_probe))
        return take(*ready);
    if (m_grouping.servers() < asideSortServers)
        return take(sortedServerGroups(m_grouping, m_probe));
    // A long list is sorted on a worker; meanwhile it shows in the order it had.
    if (!m_sortPending) {
        // Set before the start so that further calls do not begin a second sort. The generation
        // lets sortAside() discard its result if dropSorted() ran meanwhile.
        m_sortPending = true;
        auto task = const_cast<AppModel*>(this)->sortAside(m_sortGeneration);
        Q_UNUSED(task);
    }
    // With no earlier order to show, the unsorted groups stand in. They are marked stale so that
    // groupProbe() does not take their first server for the fastest.
    if (!m_sortedGroups) {
        m_sortedGroups.emplace(m_grouping.groups());
        m_sortStale = true;
    }
    return *m_sortedGroups;
}
