#pragma once
// What the panel shows for one status answer: whether it shows, the ping text and its
// colour. Pure, so it is checked without a window.

#include <QColor>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace overlay {

struct PingDecision
{
    bool visible = false;
    QString text;
    QColor color;
};

// Connection quality colours of the ping text.
struct PingColors
{
    static QColor good() { return QColor::fromRgbF(0.26f, 0.87f, 0.46f); }
    static QColor middle() { return QColor::fromRgbF(1.0f, 0.66f, 0.25f); }
    static QColor bad() { return QColor::fromRgbF(1.0f, 0.35f, 0.35f); }
};

// `reply` is the status answer as a generic JSON object, or none when there was no
// usable answer.
PingDecision decidePing(const std::optional<QJsonObject>& reply);

} // namespace overlay
