#pragma once
// The tunnel state as the model derives it from the service's state text.

#include <QObject>

namespace quibvpn {
Q_NAMESPACE

enum class VpnStatus { invalid, disconnected, connecting, connected, reasserting, disconnecting };
Q_ENUM_NS(VpnStatus)

} // namespace quibvpn

using quibvpn::VpnStatus;
