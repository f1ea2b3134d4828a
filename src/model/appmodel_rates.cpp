#include "appmodel.h"

#include "core/core.h"

#include <algorithm>

namespace {

struct RateRules
{
    static constexpr double minInterval = 0.5; // seconds; a poll and a connect's own poll come close together
    static constexpr double smoothing = 0.45;  // share of the newest average
    static constexpr qsizetype historyLength = 40;
};

} // namespace

void AppModel::updateRates(const Status& s)
{
    const QDateTime at = now();
    const quint64 up = s.up.value_or(0);
    const quint64 down = s.down.value_or(0);

    // A counter that went backwards (the service restarted) only sets a new base.
    if (m_lastBytes && up >= m_lastBytes->up && down >= m_lastBytes->down) {
        const double dt = std::max(double(m_lastBytes->at.msecsTo(at)) / 1000.0, RateRules::minInterval);
        // The first rate of a connection is the plain average.
        const double alpha = m_downHistory.isEmpty() ? 1.0 : RateRules::smoothing;
        setUpRate((1 - alpha) * m_upRate + (double(up - m_lastBytes->up) * alpha) / dt);
        setDownRate((1 - alpha) * m_downRate + (double(down - m_lastBytes->down) * alpha) / dt);
        QList<double> history = m_downHistory;
        history.append(m_downRate);
        if (history.size() > RateRules::historyLength)
            history.remove(0, history.size() - RateRules::historyLength);
        setDownHistory(std::move(history));
    }
    setLastBytes(ByteSample{up, down, at});
}

void AppModel::resetRates()
{
    setUpRate(0);
    setDownRate(0);
    setDownHistory({});
    setLastBytes(std::nullopt);
}
