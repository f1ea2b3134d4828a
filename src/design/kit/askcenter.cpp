/*
 * Holds one question and announces each write; an answer empties the slot first, then calls the
 * screen back.
 */
#include "askcenter.h"

#include <algorithm>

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
    // Set before the slot is emptied, so listeners of currentChanged already see whether an action
    // follows.
    m_answering = action.has_value();
    setCurrent(std::nullopt, withdrawTiming());
    if (ask.close)
        ask.close();
    // A cancel stops here, without answered().
    if (!action)
        return;
    const auto chosen = std::find_if(ask.actions.begin(), ask.actions.end(),
                                     [&](const QuibAskAction& a) { return a.id == *action; });
    if (chosen != ask.actions.end() && chosen->run)
        chosen->run();
    m_answering = false;
    Q_EMIT answered();
}
