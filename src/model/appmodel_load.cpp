#include "appmodel.h"
#include "appmodel_fetch.h"

#include "core/aside.h"

namespace {
// From this many servers on a new list is compared and grouped on the reading worker.
constexpr qsizetype asideServers = 1000;
} // namespace

QCoro::Task<> AppModel::loadProfiles(bool refresh)
{
    QPointer<AppModel> self(this);
    const QString query = refresh ? QStringLiteral("refresh=1") : QString();
    std::optional<ProfilesBody> body = co_await fetchOrSay<ProfilesBody>(Endpoints::profiles, query);
    if (!self || !body)
        co_return;
    // Compared with the list held now and grouped where a long list was read; the GUI
    // thread only takes the result.
    const QList<Profile> held = m_profiles;
    QList<Profile> fresh = std::move(body->profiles);
    const qsizetype size = fresh.size() >= asideServers ? Aside::from : 0;
    // Built before the co_await: g++ 12 destroys a temporary inside one twice.
    std::function<std::optional<ServerGrouping>()> group = [held, fresh]() -> std::optional<ServerGrouping> {
        if (fresh == held)
            return std::nullopt;
        return ServerGrouping(fresh);
    };
    std::optional<ServerGrouping> grouped = co_await Aside::run(size, std::move(group));
    if (!self)
        co_return;
    if (grouped)
        setServers(std::move(*grouped));
    else if (!m_profiles.isSharedWith(held))
        setProfiles(std::move(fresh)); // the list changed while this one was read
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
