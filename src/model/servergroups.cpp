#include "servergroups.h"

#include "countries.h"

#include <QHash>

namespace {

bool hidden(const Profile& p)
{
    const QString lower = p.name.toLower();
    return lower.contains(QStringLiteral("· рф")) || lower.endsWith(QStringLiteral(" рф")) ||
           lower.contains(QStringLiteral("резерв")) || p.isPrivate.value_or(false);
}

QString groupKey(const Profile& p)
{
    if (p.own.value_or(false))
        return p.name;
    if (const auto code = countryCode(p.name))
        return QStringLiteral("country:") + *code;
    return p.name;
}

} // namespace

QList<ServerGroup> serverGroups(const QList<Profile>& profiles)
{
    QList<ServerGroup> groups;
    QHash<QString, qsizetype> index;
    for (const Profile& p : profiles) {
        if (hidden(p))
            continue;
        const QString key = groupKey(p);
        auto it = index.constFind(key);
        if (it == index.cend()) {
            it = index.insert(key, groups.size());
            groups.append(ServerGroup{key, {}});
        }
        groups[*it].profiles.append(p);
    }
    return groups;
}
