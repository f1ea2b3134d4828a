#include "appmodel.h"

#include "core/core.h"

namespace {

struct PollRules
{
    static constexpr qint64 noticeReloadMs = 300 * 1000; // the poll reloads the notices at most this often
};

bool nonEmpty(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

bool playing(VpnStatus vpn, const Status& s)
{
    return vpn == VpnStatus::connected && s.game && s.game->running && !s.game->running->isEmpty();
}

} // namespace

QCoro::Task<> AppModel::tick()
{
    QPointer<AppModel> self(this);
    const bool wasConnected = m_vpn == VpnStatus::connected;
    const std::optional<QString> previousServer = m_status.profile;

    co_await refreshStatus();
    if (!self)
        co_return;
    setVpn(vpnState(m_status.state));

    if (m_status.loggedIn && m_noticesAt.msecsTo(now()) > PollRules::noticeReloadMs) {
        m_noticesAt = now();
        detach(loadNotices());
    }

    // The service is still retrying its post-quantum set-up: show a connection in progress.
    if (m_status.state == u"offline" && m_status.reason == u"pq_unavailable" &&
        m_status.pqFails.value_or(0) < m_status.pqTries.value_or(0))
        setVpn(VpnStatus::connecting);

    if (m_overlay)
        m_overlay(playing(m_vpn, m_status));

    if (m_vpn == VpnStatus::connected)
        updateRates(m_status);
    else
        resetRates();

    clearStale(wasConnected, previousServer);
}

QCoro::Task<> AppModel::refreshStatus()
{
    QPointer<AppModel> self(this);
    std::optional<Status> report;
    try {
        report = co_await m_core.send<std::optional<Status>>(Endpoints::status);
    } catch (const std::exception&) {
        // The screens keep showing the last report.
        co_return;
    }
    if (!self)
        co_return;
    // The service answers again: a line saying it does not is no longer true. Any other
    // line stays until what clears it comes.
    if (m_message == APIError(Core::noAnswerText).errorDescription())
        setMessage(std::nullopt);
    if (!report)
        co_return;
    const QString version = report->version;
    setStatus(std::move(*report));
    if (!version.isEmpty())
        m_core.version = version;
}

void AppModel::setStatus(Status s)
{
    if (s.connected)
        setUpdateBlocked(false);

    // The service could not serve the chosen country and fell back to its own choice.
    if (nonEmpty(s.autoFrom) && m_selected == QStringLiteral("country:") + *s.autoFrom) {
        selectQuietly(std::nullopt);
    } else if (s.connected && s.state == u"connected" && !m_busy) {
        const std::optional<QString> wanted = nonEmpty(s.pick) ? s.pick : std::nullopt;
        if (m_selected != wanted)
            selectQuietly(wanted);
    }

    const auto updated = [](const Status& st) {
        return st.subscription ? st.subscription->updated : std::nullopt;
    };
    if (updated(s) && updated(m_status) && updated(s) != updated(m_status))
        detach(loadProfiles(false));

    // The tunnel state here is still the one before this report.
    const bool wasUp = looksUp();
    const std::optional<QString> profile = s.profile;
    storeStatus(std::move(s));
    if (wasUp && nonEmpty(profile) && profile != m_lastProfile)
        setLastProfile(profile);
}

void AppModel::clearStale(bool wasConnected, const std::optional<QString>& previousServer)
{
    if (m_vpn != VpnStatus::connected || m_busy)
        return;
    if (wasConnected && m_status.profile == previousServer)
        return;
    setMessage(std::nullopt);
}
