#pragma once
// The app-wide slot for the one question on screen. Screens fill it through quibAsk;
// QuibAskHost draws it. A new question replaces the old one.

#include "design/kit/quibaskaction.h"
#include "design/motion/quibtiming.h"

#include <QList>
#include <QObject>

#include <optional>

class AskCenter final : public QObject
{
    Q_OBJECT
public:
    struct Ask
    {
        QString title;
        std::optional<QString> message;
        QList<QuibAskAction> actions;
        // Resets the asking screen's flag.
        std::function<void()> close;
    };

    static AskCenter& shared();

    const std::optional<Ask>& current() const { return m_current; }
    // The animation the last write asked for (none: change at once).
    const std::optional<QuibTiming>& animation() const { return m_animation; }

    // Every write notifies, also one that leaves the slot as it was.
    void setCurrent(std::optional<Ask> ask, std::optional<QuibTiming> animation = std::nullopt);

    // Answers the question in the slot: empties the slot, resets the screen's flag, then
    // runs the action with that id (none: a cancel).
    void answer(std::optional<QUuid> action);
    // True from the slot's emptying by an answer with an action until that action has run.
    bool answering() const { return m_answering; }

    // The springs that raise and withdraw a question.
    static QuibTiming raiseTiming() { return QuibTiming::spring(0.25, 0.85); }
    static QuibTiming withdrawTiming() { return QuibTiming::spring(0.2, 0.85); }

Q_SIGNALS:
    void currentChanged();
    // The action of an answer has run (whatever it changed on screen is in place).
    void answered();

private:
    AskCenter() = default;
    std::optional<Ask> m_current;
    std::optional<QuibTiming> m_animation;
    bool m_answering = false;
};
