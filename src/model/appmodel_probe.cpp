#include "appmodel.h"
#include "appmodel_fetch.h"

#include "core/l10n.h"

#include <algorithm>
#include <limits>

namespace {

bool usable(const ProbeResult& r)
{
    return !r.failed();
}

// Names compare by Unicode scalar values after canonical composition: neither locale
// nor UTF-16 surrogates change the order.
QList<uint> nameKey(const QString& name)
{
    return name.normalized(QString::NormalizationForm_C).toUcs4();
}

} // namespace

QCoro::Task<> AppModel::findWorking()
{
    if (m_busy)
        co_return;
    QPointer<AppModel> self(this);
    setMessage(std::nullopt);
    selectQuietly(std::nullopt);
    co_await loadProfiles(true);
    if (self)
        co_await connect();
}

bool AppModel::canFindWorking() const
{
    if (m_busy || !m_message)
        return false;
    static const QStringList connectFailures = {
        QStringLiteral("Не удалось подключиться"),
        QStringLiteral("Интернет есть, но наши серверы недоступны в этой сети"),
        QStringLiteral("Не получилось. Попробуйте ещё раз"),
    };
    static const QString noReply = QStringLiteral("Сервер не отвечает");
    const QString& m = *m_message;
    const auto matches = [&m](const QString& text) { return m == text || m == L(text); };
    return std::any_of(connectFailures.begin(), connectFailures.end(), matches) || m.startsWith(noReply) ||
           m.startsWith(L(noReply));
}

QCoro::Task<> AppModel::measure()
{
    if (m_probing)
        co_return;
    if (m_vpn == VpnStatus::connected) {
        // Pings through the tunnel would measure the tunnel, not the servers.
        setMessage(L(disconnectToProbeText));
        co_return;
    }
    QPointer<AppModel> self(this);
    setProbing(true);
    setMessage(std::nullopt);

    const std::optional<ProbeBody> body = co_await fetchOrSay<ProbeBody>(Endpoints::probe);
    if (!self)
        co_return;
    if (body)
        applyProbe(body->results);
    setProbing(false);
}

void AppModel::applyProbe(const QList<ProbeResult>& results)
{
    ProbeMap byName;
    for (const ProbeResult& r : results)
        byName.insert(r.name, r);
    setProbe(std::move(byName));

    if (results.isEmpty()) {
        setMessage(L(noServersProbedText));
        return;
    }
    if (std::any_of(results.begin(), results.end(), usable))
        return;
    const auto withError =
        std::find_if(results.begin(), results.end(), [](const ProbeResult& r) { return r.error; });
    const QString error = withError != results.end() ? *withError->error : noAnswerText;
    setMessage(L(noServerAnsweredText, {L(error)}));
}

std::optional<ProbeResult> AppModel::groupProbe(const ServerGroup& group) const
{
    std::optional<ProbeResult> best;
    for (const Profile& p : group.profiles) {
        const auto it = m_probe.constFind(p.name);
        if (it == m_probe.constEnd() || !usable(*it))
            continue;
        // Strictly faster only: the first of equal pings wins.
        if (!best || *it->rtt < *best->rtt)
            best = *it;
    }
    if (best || m_probe.isEmpty() || m_probing)
        return best;
    ProbeResult noLink;
    noLink.name = group.id;
    noLink.error = noLinkText;
    return noLink;
}

std::optional<ProbeResult> AppModel::probeFor(const QString& key) const
{
    if (key.startsWith(QLatin1String("country:"))) {
        const QList<ServerGroup> groups = serverGroups(m_profiles);
        const auto it =
            std::find_if(groups.begin(), groups.end(), [&key](const ServerGroup& g) { return g.id == key; });
        return it != groups.end() ? groupProbe(*it) : std::nullopt;
    }
    const auto it = m_probe.constFind(key);
    return it != m_probe.constEnd() ? std::optional<ProbeResult>(*it) : std::nullopt;
}

QList<Profile> AppModel::sortedProfiles() const
{
    if (m_probe.isEmpty())
        return m_profiles;
    struct Keyed
    {
        qint64 ping;
        QList<uint> name;
        Profile profile;
    };
    QList<Keyed> keyed;
    keyed.reserve(m_profiles.size());
    for (const Profile& p : m_profiles) {
        const auto it = m_probe.constFind(p.name);
        const qint64 ping =
            it != m_probe.constEnd() && usable(*it) ? *it->rtt : std::numeric_limits<qint64>::max();
        keyed.append({ping, nameKey(p.name), p});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return std::tie(a.ping, a.name) < std::tie(b.ping, b.name);
    });
    QList<Profile> out;
    out.reserve(keyed.size());
    for (Keyed& k : keyed)
        out.append(std::move(k.profile));
    return out;
}
