#include "servergroups.h"

#include "countries.h"

#include <atomic>

namespace {

std::atomic<quint64> passes{0};
std::atomic<quint64> nameKeys{0};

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

ServerGrouping::ServerGrouping(QList<Profile> profiles) : m_profiles(std::move(profiles))
{
    ++passes;
    m_nameKeys.resize(m_profiles.size());
    for (qsizetype i = 0; i < m_profiles.size(); ++i) {
        const Profile& p = m_profiles.at(i);
        if (hidden(p))
            continue;
        m_nameKeys[i] = serverNameKey(p.name);
        const QString key = groupKey(p);
        auto it = m_index.constFind(key);
        if (it == m_index.cend()) {
            it = m_index.insert(key, m_groups.size());
            m_groups.append(ServerGroup{key, {}});
            m_places.emplaceBack();
        }
        m_groups[*it].profiles.append(p);
        m_places[*it].append(i);
        ++m_servers;
    }
}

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
    return name.normalized(QString::NormalizationForm_C).toUcs4();
}

quint64 serverNameKeys()
{
    return nameKeys.load();
}
