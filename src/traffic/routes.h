#pragma once
// The route classes the service tags traffic with: "direct" goes past the tunnel, "ai"
// goes to the AI exit, anything else (the empty tag included) through the tunnel. Tags
// compare exactly. No tag at all stands for a site whose visits took several routes.

#include <QColor>
#include <QString>

#include <optional>

namespace Routes {
enum class Kind { direct, ai, tunnel, mixed };

Kind kind(const std::optional<QString>& route);
// Display keys, looked up on every call.
QString connectionsLabel(const QString& route);
QString journalLabel(const QString& route);
// Read from the current palette on every call, so a theme change recolours.
QColor color(const std::optional<QString>& route);
} // namespace Routes
