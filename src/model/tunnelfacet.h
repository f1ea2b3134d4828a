#pragma once
// The tunnel as the screens read it, apart from the model that keeps it: the phase and
// the tunnel state, the rate sample, the texts of a failed connect, and the answer of a
// command nobody reads. AppModel carries these as its own (AppModel::Phase and so on);
// a file that needs only them includes this header.

#include "core/jsoncodec.h"
#include "phase.h"
#include "vpnstatus.h"

#include <QDateTime>
#include <QString>

// Byte counters of the previous rate sample and when it was taken.
struct ByteSample
{
    quint64 up = 0;
    quint64 down = 0;
    QDateTime at;
    bool operator==(const ByteSample&) const = default;
};

struct TunnelFacet
{
    using Phase = TunnelPhase;

    // Reply of a command whose answer is not read: any JSON value is accepted.
    struct Ignored
    {
    };

    static inline const QString operatorBalanceText =
        QStringLiteral("Похоже, у оператора закончились деньги или трафик. Пополните счёт");

    // The tunnel state of a service state text (exact, case-sensitive).
    static VpnStatus vpnState(const QString& state);
};

// The answer to a command is not read, so it need not be an object.
inline void decodeRecord(const json::Value&, TunnelFacet::Ignored&, const json::Path&) {}
