#pragma once
// Servers grouped by country for the server list and for ping summaries.

#include "core/profiles.h"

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
