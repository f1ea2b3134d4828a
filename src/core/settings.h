#pragma once
// The service's settings (GET/POST /api/settings) and recommended-settings policy.

#include "core/jsonrecord.h"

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
inline bool holds(qint64 mask, DnsBlock b)
{
    return (mask & static_cast<qint64>(b)) != 0;
}
} // namespace dnsblock

struct PolicyInfo
{
    qint64 version = 0;
    std::optional<QStringList> userSet;
    bool operator==(const PolicyInfo&) const = default;

    // Fixed labels of the user-changed settings, in order, each once; unknown keys dropped.
    QStringList userSetLabels() const;
};

// Read and written by the codec in settings.cpp.
JSON_RECORD(TunnelSettings);
JSON_RECORD(Settings);
JSON_RECORD(PolicyInfo);
