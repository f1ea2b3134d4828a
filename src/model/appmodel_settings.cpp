#include "appmodel.h"

#include "core/account.h"
#include "core/core.h"
#include "core/l10n.h"

#include <QJsonObject>

void AppModel::update(const SettingsChange& change)
{
    // Without the service's record a write would send the built-in defaults over the
    // user's own settings.
    if (!m_settingsLoaded) {
        setMessage(L(settingsLoadingText));
        detach(loadSettings());
        return;
    }
    const Settings previous = m_settings;
    Settings next = m_settings;
    change(next);
    setSettings(next);
    if (next == previous)
        return;
    detach(writeSettings(std::move(next), previous, ++m_settingsSeq));
}

// Several writes may be in flight; the sequence number, compared after the reply, lets
// only the latest one decide.
QCoro::Task<> AppModel::writeSettings(Settings next, Settings previous, qint64 seq)
{
    QPointer<AppModel> self(this);
    std::optional<Settings> written;
    std::optional<QString> failure;
    try {
        written = co_await m_core.send<Settings>(Endpoints::settingsWrite, next);
    } catch (const std::exception&) {
        failure = failureText();
    }
    if (!self || seq != m_settingsSeq)
        co_return;
    if (failure) {
        setSettings(std::move(previous));
        setMessage(*failure);
        co_return;
    }
    setSettings(std::move(*written));
    co_await loadPolicy();
}

QCoro::Task<> AppModel::loadPolicy()
{
    QPointer<AppModel> self(this);
    std::optional<PolicyInfo> policy;
    try {
        policy = co_await m_core.send<std::optional<PolicyInfo>>(Endpoints::policy);
    } catch (const std::exception&) {
        co_return;
    }
    if (self && policy)
        setPolicy(std::move(policy));
}

QCoro::Task<> AppModel::resetPolicy()
{
    co_await run([this] { return resetPolicyBody(); });
}

QCoro::Task<> AppModel::resetPolicyBody()
{
    QPointer<AppModel> self(this);
    const QJsonObject empty;
    auto policy = co_await m_core.send<std::optional<PolicyInfo>>(Endpoints::policyReset, empty);
    if (self)
        setPolicy(std::move(policy));
}

QCoro::Task<bool> AppModel::resetSettings(bool own)
{
    QPointer<AppModel> self(this);
    const QJsonObject body{{QStringLiteral("own"), own}};
    std::optional<QString> failure;
    try {
        // The reply's "ok" is not read: an accepted request is the success.
        co_await m_core.send<OkBody>(Endpoints::reset, body);
    } catch (const std::exception&) {
        failure = failureText();
    }
    if (!self)
        co_return false;
    if (failure) {
        setMessage(*failure);
        co_return false;
    }
    co_await loadSettings();
    co_return true;
}

QCoro::Task<> AppModel::dismissCrash()
{
    QPointer<AppModel> self(this);
    const BugRequest dismiss{QString(), QString(), true, true};
    try {
        co_await m_core.send<std::optional<BugResult>>(Endpoints::crashDismiss, dismiss);
    } catch (const std::exception&) {
        // The banner goes by the status either way.
    }
    if (self)
        co_await refreshStatus();
}
