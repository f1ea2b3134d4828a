#pragma once
// Servers grouped by country for the server list and for ping summaries.

#include "core/profiles.h"
#include "probefacet.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

struct ServerGroup
{
    // "country:XX" for a country, else the server's own name (own servers, unknown countries).
    QString id;
    QList<Profile> profiles;
    bool operator==(const ServerGroup&) const = default;
};

// Groups in order of first appearance, each in list order. Russian exits, reserve
// servers and private servers are left out.
QList<ServerGroup> serverGroups(const QList<Profile>& profiles);

// How many times serverGroups went over a list since the program started: grouping
// grows with every server, so screens read the model's grouping instead.
quint64 serverGroupsPasses();

// A server's name as it sorts: Unicode scalar values after canonical composition, so
// neither locale nor surrogates change the order.
QList<uint> serverNameKey(const QString& name);
// How many of those were worked out since the program started: the grouping makes one
// per server of a new list, and sorting by ping reads those.
quint64 serverNameKeys();

// One list's groups, made once per list: a group found by its id without a pass over
// the servers, and each group's servers by their place in the list. Made from values
// alone, so a long list is grouped on a worker.
class ServerGrouping
{
public:
    ServerGrouping() = default;
    explicit ServerGrouping(QList<Profile> profiles);
    // Grouped, then sorted by a test's results: all a new list costs, done where it was read.
    ServerGrouping(QList<Profile> profiles, const ProbeMap& probe);

    // The list it was made from.
    const QList<Profile>& profiles() const { return m_profiles; }
    const QList<ServerGroup>& groups() const { return m_groups; }
    const ServerGroup* find(const QString& id) const;
    // The servers of the groups together.
    qsizetype servers() const { return m_servers; }
    // Each group's servers as places in the list it was made from.
    const QList<QList<qsizetype>>& places() const { return m_places; }
    // A grouped server's serverNameKey, by its place in the list.
    const QList<uint>& nameKey(qsizetype place) const { return m_nameKeys.at(place); }
    // The groups as sortedServerGroups gives them for `probe`, if they were sorted with
    // those very results; else none.
    const QList<ServerGroup>* sortedFor(const ProbeMap& probe) const;

private:
    QList<Profile> m_profiles;
    QList<ServerGroup> m_groups;
    QList<QList<uint>> m_nameKeys;
    QList<QList<qsizetype>> m_places;
    QHash<QString, qsizetype> m_index;
    qsizetype m_servers = 0;
    ProbeMap m_sortedBy;
    std::optional<QList<ServerGroup>> m_sorted;
};

// A server's ping as lists sort by it: unmeasured and failed servers last.
qint64 sortingPing(const Profile& p, const ProbeMap& probe);
// The groups by their fastest server, then by name, unmeasured servers last; each
// group's servers in that order (the list sorted by ping and name, then grouped).
QList<ServerGroup> sortedServerGroups(const ServerGrouping& grouping, const ProbeMap& probe);
// How many times groups were sorted since the program started: once per new list or
// new test results, wherever it is read.
quint64 serverSortPasses();
