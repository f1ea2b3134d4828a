/*
 * Groups the profiles that are not hidden by country or name and, given ping results, also keeps a
 * sorted copy. One pass in the constructor fills the groups, their index by id and, for each
 * member, its place in the full list. sortedServerGroups() uses those places to reach name keys
 * built in that pass, so sorting normalizes no names. The atomic counters are shared by the whole
 * process and count passes, key builds and sorts.
 */
#include "servergroups.h"

#include "countries.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace {

std::atomic<quint64> passes{0};
std::atomic<quint64> nameKeys{0};
std::atomic<quint64> sorts{0};

bool hidden(const Profile& p)
{
    const QString lower = p.name.toLower();
    return lower.contains(QStringLiteral("· рф")) || lower.endsWith(QStringLiteral(" рф")) ||
           lower.contains(QStringLiteral("резерв")) || p.isPrivate.value_or(false);
}

QString groupKey(const Profile& p)
{
    // An own profile is grouped by its name even when that name holds a country.
    if (p.own.value_or(false))
        return p.name;
    // "🇩🇪 Берлин" and "Германия 2" both give "country:DE" and so share a group.
    if (const auto code = countryCode(p.name))
        return QStringLiteral("country:") + *code;
    return p.name;
}

} // namespace

ServerGrouping::ServerGrouping(QList<Profile> profiles) : m_profiles(std::move(profiles))
{
    ++passes;
    // Sized for the full list, hidden profiles included, so that a place in the list is also the
    // index of its key; a hidden profile's key stays empty.
    m_nameKeys.resize(m_profiles.size());
    for (qsizetype i = 0; i < m_profiles.size(); ++i) {
        const Profile& p = m_profiles.at(i);
        if (hidden(p))
            continue;
        m_nameKeys[i] = serverNameKey(p.name);
        const QString key = groupKey(p);
        auto it = m_index.constFind(key);
        if (it == m_index.cend()) {
            // The size before the append is the new group's position. m_groups and m_places must
            // grow together, as one index serves both.
            it = m_index.insert(key, m_groups.size());
            m_groups.append(ServerGroup{key, {}});
            m_places.emplaceBack();
        }
        m_groups[*it].profiles.append(p);
        m_places[*it].append(i);
        ++m_servers;
    }
}

ServerGrouping::ServerGrouping(QList<Profile> profiles, const ProbeMap& probe)
    : ServerGrouping(std::move(profiles))
{
    // Without results nothing is sorted, and sortedFor() returns null.
    if (probe.isEmpty())
        return;
    m_sorted = sortedServerGroups(*this, probe);
    m_sortedBy = probe;
}

const QList<ServerGroup>* ServerGrouping::sortedFor(const ProbeMap& probe) const
{
    // Equal results shared with the ones sorted by compare at once.
    return m_sorted && m_sortedBy == probe ? &*m_sorted : nullptr;
}

// The pointer leads into this grouping and must not outlive it.
const ServerGroup* ServerGrouping::find(const QString& id) const
{
    const auto it = m_index.constFind(id);
    return it != m_index.cend() ? &m_groups.at(*it) : nullptr;
}

QList<ServerGroup> serverGroups(const QList<Profile>& profiles)
{
    return ServerGrouping(profiles).groups();
}

quint64 serverGroupsPasses()
{
    return passes.load();
}

QList<uint> serverNameKey(const QString& name)
{
    ++nameKeys;
    // Composed and decomposed spellings of a name get the same key, and keys compare by code point
    // rather than by UTF-16 unit.
    return name.normalized(QString::NormalizationForm_C).toUcs4();
}

quint64 serverNameKeys()
{
    return nameKeys.load();
}

qint64 sortingPing(const Profile& p, const ProbeMap& probe)
{
    const auto it = probe.constFind(p.name);
    // A server that failed or was not tested gets the largest value and so sorts after the
    // measured ones.
    return it != probe.constEnd() && !it->failed() ? *it->rtt : std::numeric_limits<qint64>::max();
}

QList<ServerGroup> sortedServerGroups(const ServerGrouping& grouping, const ProbeMap& probe)
{
    ++sorts;
    // The same as grouping the list sorted by ping and name: a stable sort keeps each
    // group's servers in their sorted order, and a group comes where its first server
    // does, ties broken by the place in the list.
    struct Member
    {
        qint64 ping;
        // Points into the grouping, as does profile, so that sorting moves no names or profiles;
        // the grouping has to stay unchanged until the copy below.
        const QList<uint>* name;
        qsizetype place;
        const Profile* profile;
        bool operator<(const Member& o) const
        {
            if (ping != o.ping)
                return ping < o.ping;
            if (*name != *o.name)
                return *name < *o.name;
            // Places are unique, so no two members tie and std::sort gives the same result as a
            // stable sort.
            return place < o.place;
        }
    };
    // The names' keys come with the grouping: here only the pings are looked up.
    const QList<ServerGroup>& groups = grouping.groups();
    const QList<QList<qsizetype>>& places = grouping.places();
    QList<QList<Member>> members(groups.size());
    QList<qsizetype> order(groups.size());
    for (qsizetype g = 0; g < groups.size(); ++g) {
        QList<Member>& m = members[g];
        m.reserve(groups.at(g).profiles.size());
        for (qsizetype i = 0; i < groups.at(g).profiles.size(); ++i) {
            const Profile& p = groups.at(g).profiles.at(i);
            const qsizetype place = places.at(g).at(i);
            m.append({sortingPing(p, probe), &grouping.nameKey(place), place, &p});
        }
        std::sort(m.begin(), m.end());
        order[g] = g;
    }
    // Groups are never empty, as each is created together with its first profile, so first() is
    // valid. With pings {80, 30} and {50}, the sorted groups start with 30 and 50, and the first
    // group leads.
    std::sort(order.begin(), order.end(),
              [&members](qsizetype a, qsizetype b) { return members.at(a).first() < members.at(b).first(); });
    QList<ServerGroup> out;
    out.reserve(groups.size());
    for (const qsizetype g : std::as_const(order)) {
        ServerGroup group{groups.at(g).id, {}};
        group.profiles.reserve(members.at(g).size());
        for (const Member& m : members.at(g))
            group.profiles.append(*m.profile);
        out.append(std::move(group));
    }
    return out;
}

quint64 serverSortPasses()
{
    return sorts.load();
}
