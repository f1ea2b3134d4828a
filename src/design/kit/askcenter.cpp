#include "askcenter.h"

AskCenter& AskCenter::shared()
{
    static AskCenter* center = new AskCenter();
    return *center;
}

void AskCenter::setCurrent(std::optional<Ask> ask, std::optional<QuibTiming> animation)
{
    m_current = std::move(ask);
    m_animation = animation;
    Q_EMIT currentChanged();
}

void AskCenter::answer(std::optional<QUuid> action)
{
    if (!m_current)
        return;
    // Keep what runs after the slot is emptied: the action may ask the next question.
    const Ask ask = *m_current;
    setCurrent(std::nullopt, withdrawTiming());
    if (ask.close)
        ask.close();
    if (!action)
        return;
    for (const QuibAskAction& a : ask.actions)
        if (a.id == *action && a.run) {
            a.run();
            return;
        }
}
