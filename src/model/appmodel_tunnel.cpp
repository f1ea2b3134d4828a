/*
 * Translates the service's state word into a VpnStatus, and derives from that, the last report and
 * the remembered profile what the screens show: phase, title and server. Most getters rest on
 * looksUp(), which counts a recovering tunnel as up.
 */
#include "appmodel.h"

#include "core/core.h"

VpnStatus TunnelFacet::vpnState(const QString& state)
{
    if (state == u"connected" || state == u"degraded" || state == u"switching")
        return VpnStatus::connected;
    if (state == u"recovering")
        return VpnStatus::reasserting;
    if (state == u"preparing" || state == u"racing" || state == u"connecting" || state == u"verifying")
        return VpnStatus::connecting;
    // Any other word, "offline" included, ends here.
    return VpnStatus::disconnected;
}

bool AppModel::looksUp() const
{
    return m_vpn == VpnStatus::connected || m_vpn == VpnStatus::reasserting;
}

bool AppModel::recovering() const
{
    // The report is stored before m_vpn follows it, so the word alone could run ahead of the
    // tunnel state.
    return looksUp() && m_status.state == u"recovering";
}

bool AppModel::improving() const
{
    const QString& s = m_status.state;
    return looksUp() && (s == u"switching" || s == u"degraded" || s == u"recovering");
}

std::optional<QString> AppModel::shownProfile() const
{
    // A missing or empty name in the report falls back to the last known profile.
    if (looksUp() && m_status.profile && !m_status.profile->isEmpty())
        return m_status.profile;
    if (looksUp() || m_vpn == VpnStatus::connecting)
        return m_lastProfile;
    return std::nullopt;
}

AppModel::Phase AppModel::phase() const
{
    switch (m_vpn) {
    case VpnStatus::disconnecting:
        return Phase::stopping;
    case VpnStatus::connected:
    case VpnStatus::reasserting:
        return Phase::on;
    case VpnStatus::connecting:
        // While connecting, shownProfile() is m_lastProfile; with none remembered, the phase is
        // searching.
        return shownProfile() ? Phase::connecting : Phase::searching;
    case VpnStatus::invalid:
    case VpnStatus::disconnected:
        break;
    }
    return Phase::off;
}

QString AppModel::stateTitle() const
{
    if (!m_vpnKnown)
        return QStringLiteral(" ");
    // Tested before the switch, which would give a reasserting tunnel the plain connecting title.
    if (recovering())
        return m_status.reason == u"no_network" ? QStringLiteral("Нет сети")
                                                : QStringLiteral("Восстанавливаю…");
    switch (m_vpn) {
    case VpnStatus::connecting:
    case VpnStatus::reasserting:
        return QStringLiteral("Подключаюсь…");
    case VpnStatus::connected:
        return QStringLiteral("Защищено");
    case VpnStatus::disconnecting:
        return QStringLiteral("Отключаюсь…");
    case VpnStatus::invalid:
    case VpnStatus::disconnected:
        break;
    }
    return QStringLiteral("Не защищено");
}
