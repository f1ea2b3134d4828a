#pragma once
// Dates the service sends as "2024-05-01T10:00:00Z" or with a "+03:00" offset.

#include <QDateTime>
#include <QString>

#include <optional>

// Whole seconds and a zone are required; Qt's ISO parser alone would also take
// fractions and zone-less local times.
std::optional<QDateTime> parseInternetDateTime(const QString& text);
