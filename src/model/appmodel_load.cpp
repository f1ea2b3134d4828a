#include "appmodel.h"
#include "appmodel_fetch.h"

namespace {
constexpr double loadTimeout = 90; // seconds
} // namespace

QCoro::Task<> AppModel::loadProfiles(bool refresh)
{
    QPointer<AppModel> self(this);
    const QString path =
        refresh ? QStringLiteral("/api/profiles?refresh=1") : QStringLiteral("/api/profiles");
    std::optional<ProfilesBody> body = co_await fetchOrSay<ProfilesBody>(path, loadTimeout);
    if (self && body)
        setProfiles(std::move(body->profiles));
}

QCoro::Task<> AppModel::loadSettings()
{
    QPointer<AppModel> self(this);
    std::optional<Settings> settings;
    try {
        settings = co_await m_core.send<std::optional<Settings>>(
            QStringLiteral("GET"), QStringLiteral("/api/settings"), Core::NoBody{}, loadTimeout);
    } catch (const std::exception&) {
        co_return;
    }
    if (!self || !settings)
        co_return;
    setSettings(std::move(*settings));
    setSettingsLoaded(true);
}
