#pragma once
// Servers grouped by country for the server list and for ping summaries.

#include "core/profiles.h"

#include <QHash>
#include <QList>
#include <QString>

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

private:
    QList<Profile> m_profiles;
    QList<ServerGroup> m_groups;
    QList<QList<uint>> m_nameKeys;
    QList<QList<qsizetype>> m_places;
    QHash<QString, qsizetype> m_index;
    qsizetype m_servers = 0;
};
