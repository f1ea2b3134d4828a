/*
 * Holds the model's state and the setters through which it changes. Most setters go through
 * assign(), which compares, stores and emits; some then also announce the derived values that
 * depend on theirs. setSelected() and setLastProfile() mirror their value into the preferences,
 * from which the constructor restores both, and setSelected() may start a reconnect.
 */
#include "appmodel.h"

#include "core/core.h"
#include "core/detach.h"
#include "core/internetdate.h"
#include "countries.h"
#include "desktop/gameoverlay.h"
#include "platform/preferences.h"
#include "windowprobe.h"

AppModel::AppModel() : AppModel(Core::shared()) {}

AppModel::AppModel(Core& core, Clock clock, QObject* parent)
    : QObject(parent), m_core(core), m_clock(std::move(clock)), m_windowProbe(&appWindowOnScreen),
      m_overlay([](bool playing) { GameOverlay::shared().update(playing); }),
      m_feed(core, [this] { return m_status.loggedIn; })
{
    QObject::connect(&m_feed, &NoticeFeed::noticesChanged, this, &AppModel::noticesChanged);
    m_noticesAt = now();
    // Set directly, as the value comes from the preference and needs neither a signal nor a write.
    m_lastProfile = Prefs::lastProfile.stored();
    restoreSelection();
}

// Older versions stored a server name; a name with a recognisable country becomes
// that country, so the user keeps the place and the service picks the server.
void AppModel::restoreSelection()
{
    setSelected(Prefs::selected.stored());
    if (!m_selected || m_selected->startsWith(QLatin1String("country:")))
        return;
    // A name that gives no country code stays selected as it is.
    if (const auto code = countryCode(*m_selected))
        setSelected(QStringLiteral("country:") + *code);
}

void AppModel::setSleeper(Sleeper sleeper)
{
    // The feed gets its copy first; the next line moves the function out of the parameter.
    m_feed.setSleeper(sleeper);
    m_sleeper = std::move(sleeper);
}

QDateTime AppModel::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

void AppModel::detach(QCoro::Task<> task)
{
    ::detach(std::move(task));
}

template <class T> bool AppModel::assign(T& field, T value, void (AppModel::*changed)())
{
    // operator== makes a NaN rate always count as a change.
    if (field == value)
        return false;
    // Stored before the signal, so a slot that reads the property back gets the new value.
    field = std::move(value);
    Q_EMIT(this->*changed)();
    return true;
}

void AppModel::setSelected(std::optional<QString> value)
{
    // Kept for the comparison below, since the preference is written even when nothing changed.
    const std::optional<QString> previous = m_selected;
    assign(m_selected, std::move(value), &AppModel::selectedChanged);

    // Written on every assignment, so an equal value repairs an edited store.
    if (m_selected)
        Prefs::selected.set(*m_selected);
    else
        Prefs::selected.remove();

    if (m_selected == previous)
        return;
    setMessage(std::nullopt);
    // A running action is not interrupted by a new selection. detach() lets connect() run on after
    // this method returns.
    if (looksUp() && !m_busy && !m_quietSelect)
        detach(connect());
}

void AppModel::selectQuietly(std::optional<QString> value)
{
    // A plain flag is enough because setSelected() reads it before returning, not in a later task.
    m_quietSelect = true;
    setSelected(std::move(value));
    m_quietSelect = false;
}

void AppModel::setMessage(std::optional<QString> value)
{
    assign(m_message, std::move(value), &AppModel::messageChanged);
}

void AppModel::setUpdateLater(bool value)
{
    if (assign(m_updateLater, value, &AppModel::updateLaterChanged))
        Q_EMIT updateRequiredChanged();
}

void AppModel::storeStatus(Status value)
{
    if (!assign(m_status, std::move(value), &AppModel::statusChanged))
        return;
    // Sent for a change in any field of the status, whether or not the derived values moved.
    Q_EMIT tunnelChanged();
    Q_EMIT updateRequiredChanged();
}

void AppModel::setProfiles(QList<Profile> value)
{
    // Leaving early for an equal list spares the regrouping.
    if (m_profiles == value)
        return;
    setServers(ServerGrouping(std::move(value)));
}

void AppModel::setVpn(VpnStatus value)
{
    if (assign(m_vpn, value, &AppModel::vpnChanged))
        Q_EMIT tunnelChanged();
}

void AppModel::setVpnKnown(bool value)
{
    if (assign(m_vpnKnown, value, &AppModel::vpnKnownChanged))
        Q_EMIT tunnelChanged();
}

void AppModel::setReady(bool value)
{
    assign(m_ready, value, &AppModel::readyChanged);
}

void AppModel::setBusy(bool value)
{
    assign(m_busy, value, &AppModel::busyChanged);
}

void AppModel::setUpdateBlocked(bool value)
{
    if (assign(m_updateBlocked, value, &AppModel::updateBlockedChanged))
        Q_EMIT updateRequiredChanged();
}

void AppModel::setProbe(ProbeMap value)
{
    m_probe = std::move(value);
    dropSorted();
    // The remembered group results come from the old test, so they go before the signal, whose
    // slots may ask for them at once.
    m_groupProbes.clear();
    Q_EMIT probeChanged();
}

void AppModel::setProbing(bool value)
{
    // groupProbe() gives nothing while a test runs, so answers remembered in one state are wrong
    // in the other.
    if (value != m_probing)
        m_groupProbes.clear();
    assign(m_probing, value, &AppModel::probingChanged);
}

void AppModel::setUpRate(double value)
{
    assign(m_upRate, value, &AppModel::upRateChanged);
}

void AppModel::setDownRate(double value)
{
    assign(m_downRate, value, &AppModel::downRateChanged);
}

void AppModel::setDownHistory(QList<double> value)
{
    assign(m_downHistory, std::move(value), &AppModel::downHistoryChanged);
}

void AppModel::setSettings(Settings value)
{
    assign(m_settings, std::move(value), &AppModel::settingsChanged);
}

void AppModel::setSettingsLoaded(bool value)
{
    assign(m_settingsLoaded, value, &AppModel::settingsLoadedChanged);
}

void AppModel::setLastProfile(std::optional<QString> value)
{
    if (!assign(m_lastProfile, std::move(value), &AppModel::lastProfileChanged))
        return;
    if (m_lastProfile)
        Prefs::lastProfile.set(*m_lastProfile);
    else
        Prefs::lastProfile.remove();
    Q_EMIT tunnelChanged();
}

void AppModel::setPolicy(std::optional<PolicyInfo> value)
{
    assign(m_policy, std::move(value), &AppModel::policyChanged);
}

void AppModel::setLastBytes(std::optional<ByteSample> value)
{
    m_lastBytes = std::move(value);
    Q_EMIT lastBytesChanged();
}

bool AppModel::updateRequired() const
{
    // A report without update details counts as not required. Putting the update off overrides
    // both reasons, the service's word and the block.
    return m_status.loggedIn && !m_updateLater &&
           (m_status.update.value_or(UpdateInfo{}).required.value_or(false) || m_updateBlocked);
}

std::optional<QDateTime> AppModel::since() const
{
    // A reasserting tunnel gives no start time here, although looksUp() counts it as up.
    if (m_vpn != VpnStatus::connected || !m_status.since)
        return std::nullopt;
    return parseInternetDateTime(*m_status.since);
}
