#pragma once
// The service's settings (GET/POST /api/settings) and recommended-settings policy.

#include "jsoncodec.h"

#include <optional>

struct TunnelSettings
{
    QString dns = QStringLiteral("cloudflare");
    QString dnsCustom;
    qint64 dnsBlock = 0;
    qint64 awgPort = 0;
    QString method;
    bool pq = false;
    QString multihop = QStringLiteral("never");
    QString multihopEntry;
    QString ipMode = QStringLiteral("auto");
    bool mux = false;
    QString dpi = QStringLiteral("off");
    QString fragPackets;
    QString fragLength;
    QString fragInterval;
    bool noise = false;
    bool gameMode = false;
    bool operator==(const TunnelSettings&) const = default;
};

struct Settings
{
    bool autoConnect = false;
    bool killSwitch = true;
    bool lanAllowed = false;
    TunnelSettings tunnel;
    bool operator==(const Settings&) const = default;
};

// DNS-blocking categories; a mask holds a category when mask & value != 0.
enum class DnsBlock : qint64 { ads = 1, trackers = 2, malware = 4, gambling = 8, adult = 16, social = 32 };

namespace dnsblock {
inline constexpr DnsBlock all[] = {DnsBlock::ads,      DnsBlock::trackers, DnsBlock::malware,
                                   DnsBlock::gambling, DnsBlock::adult,    DnsBlock::social};
inline std::optional<DnsBlock> from(qint64 value)
{
    for (DnsBlock b : all)
        if (static_cast<qint64>(b) == value)
            return b;
    return std::nullopt;
}
inline bool holds(qint64 mask, DnsBlock b) { return (mask & static_cast<qint64>(b)) != 0; }
} // namespace dnsblock

struct PolicyInfo
{
    qint64 version = 0;
    std::optional<QStringList> userSet;
    bool operator==(const PolicyInfo&) const = default;

    // Fixed labels of the user-changed settings, in order, each once; unknown keys dropped.
    QStringList userSetLabels() const;
};

template <>
struct JsonFields<TunnelSettings>
{
    using T = TunnelSettings;
    static constexpr auto fields = std::make_tuple(
        json::defaulted("dns", &T::dns), json::defaulted("dnsCustom", &T::dnsCustom),
        json::defaulted("dnsBlock", &T::dnsBlock), json::defaulted("awgPort", &T::awgPort),
        json::defaulted("method", &T::method), json::defaulted("pq", &T::pq), json::defaulted("multihop", &T::multihop),
        json::defaulted("multihopEntry", &T::multihopEntry), json::defaulted("ipMode", &T::ipMode),
        json::defaulted("mux", &T::mux), json::defaulted("dpi", &T::dpi),
        json::defaulted("fragPackets", &T::fragPackets), json::defaulted("fragLength", &T::fragLength),
        json::defaulted("fragInterval", &T::fragInterval), json::defaulted("noise", &T::noise),
        json::defaulted("gameMode", &T::gameMode));
};

template <>
struct JsonFields<Settings>
{
    using S = Settings;
    static constexpr auto fields =
        std::make_tuple(json::field("autoConnect", &S::autoConnect), json::field("killSwitch", &S::killSwitch),
                        json::field("lanAllowed", &S::lanAllowed), json::field("tunnel", &S::tunnel));
};

template <>
struct JsonFields<PolicyInfo>
{
    static constexpr auto fields =
        std::make_tuple(json::field("version", &PolicyInfo::version), json::field("userSet", &PolicyInfo::userSet));
};
