#include "appmodel.h"
#include "appmodel_fetch.h"

QCoro::Task<> AppModel::loadProfiles(bool refresh)
{
    QPointer<AppModel> self(this);
    const QString query = refresh ? QStringLiteral("refresh=1") : QString();
    std::optional<ProfilesBody> body = co_await fetchOrSay<ProfilesBody>(Endpoints::profiles, query);
    if (self && body)
        setProfiles(std::move(body->profiles));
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
