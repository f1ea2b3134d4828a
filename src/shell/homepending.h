#pragma once
// Temporary stand-ins for model operations the home screen calls that the model does
// not offer yet. Removed once the model has them.
#include "model/appmodel.h"
#include "model/servergroups.h"

#include <QCoroTask>
#include <optional>

namespace HomePending {
// Disconnects when the tunnel is up or coming up, else connects.
inline QCoro::Task<> toggle(AppModel& model)
{
    if (model.vpn() == VpnStatus::disconnected || model.vpn() == VpnStatus::invalid
        || model.vpn() == VpnStatus::disconnecting)
        co_await model.connect();
}

inline QCoro::Task<> findWorking(AppModel& model)
{
    model.setSelected(std::nullopt);
    co_await model.connect();
}

inline QCoro::Task<> measure(AppModel&)
{
    co_return;
}

inline QCoro::Task<> connectWithoutPQ(AppModel& model)
{
    co_await model.connect();
}

inline QCoro::Task<> askNotices(AppModel&)
{
    co_return;
}

inline bool canFindWorking(const AppModel& model)
{
    if (model.busy() || !model.message())
        return false;
    const QString& m = *model.message();
    return m == QStringLiteral("Не удалось подключиться")
        || m == QStringLiteral("Интернет есть, но наши серверы недоступны в этой сети")
        || m == QStringLiteral("Не получилось. Попробуйте ещё раз") || m.startsWith(QStringLiteral("Сервер не отвечает"));
}

inline std::optional<ProbeResult> groupProbe(const AppModel& model, const ServerGroup& group)
{
    std::optional<ProbeResult> best;
    for (const Profile& p : group.profiles) {
        const auto it = model.probe().find(p.name);
        if (it == model.probe().end() || it->failed())
            continue;
        if (!best || *it->rtt < *best->rtt)
            best = *it;
    }
    if (best || model.probe().isEmpty() || model.probing())
        return best;
    ProbeResult none;
    none.name = group.id;
    none.error = QStringLiteral("нет связи");
    return none;
}

inline std::optional<ProbeResult> probeFor(const AppModel& model, const QString& key)
{
    if (key.startsWith(QStringLiteral("country:"))) {
        for (const ServerGroup& g : serverGroups(model.profiles()))
            if (g.id == key)
                return groupProbe(model, g);
        return std::nullopt;
    }
    const auto it = model.probe().find(key);
    if (it == model.probe().end())
        return std::nullopt;
    return *it;
}

inline QList<Profile> sortedProfiles(const AppModel& model)
{
    return model.profiles();
}

// The own-server list is not in this build yet: no own server has a name.
inline std::optional<QString> ownTitle(const std::optional<QString>&)
{
    return std::nullopt;
}
} // namespace HomePending
