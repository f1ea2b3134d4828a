#include "pingdecision.h"

#include <QJsonArray>

#include <cmath>

namespace overlay {

namespace {

// JSON has only doubles here; a whole number within 64 bits counts as an integer,
// anything else (fractions, texts, booleans, null) does not.
std::optional<qint64> integerOf(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (!std::isfinite(d) || std::trunc(d) != d || d < -limit || d >= limit)
        return std::nullopt;
    return static_cast<qint64>(d);
}

// Thresholds of the quality colours, in milliseconds.
struct Quality
{
    static constexpr qint64 badRtt = 119;   // above: bad
    static constexpr qint64 badJitter = 29; // above: bad
    static constexpr qint64 goodRtt = 69;   // at most: good
    static constexpr qint64 goodJitter = 9; // at most: good
};

} // namespace

PingDecision decidePing(const std::optional<QJsonObject>& reply)
{
    if (!reply)
        return {};
    const QJsonValue connected = reply->value(QLatin1String("connected"));
    if (!connected.isBool() || !connected.toBool())
        return {};
    const QJsonValue gameValue = reply->value(QLatin1String("game"));
    if (!gameValue.isObject())
        return {};
    const QJsonObject game = gameValue.toObject();
    const QJsonValue running = game.value(QLatin1String("running"));
    if (!running.isArray() || running.toArray().isEmpty())
        return {};
    const std::optional<qint64> samples = integerOf(game.value(QLatin1String("samples")));
    if (!samples || *samples < 1)
        return {};

    const qint64 rtt = integerOf(game.value(QLatin1String("rttMs"))).value_or(0);
    const qint64 jitter = integerOf(game.value(QLatin1String("jitterMs"))).value_or(0);
    const qint64 lost = integerOf(game.value(QLatin1String("lost"))).value_or(0);

    QColor color = PingColors::middle();
    if (lost > 0 || rtt > Quality::badRtt || jitter > Quality::badJitter)
        color = PingColors::bad();
    else if (rtt <= Quality::goodRtt && jitter <= Quality::goodJitter)
        color = PingColors::good();

    return PingDecision{true, QString::number(rtt) + QStringLiteral(" мс"), color};
}

} // namespace overlay
