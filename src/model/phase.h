#pragma once
// The connection phase the screens show; the order means something.

#include <QObject>

namespace quibphase {
Q_NAMESPACE

enum class TunnelPhase { off, searching, connecting, on, stopping };
Q_ENUM_NS(TunnelPhase)

} // namespace quibphase

using quibphase::TunnelPhase;
