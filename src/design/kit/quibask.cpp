/*
 * Ties a presented flag to the shared question slot. Setting the flag fills the slot, and the
 * callback handed over with the question resets the flag, which goes through the same setter and
 * so also tells the listeners.
 */
#include "quibask.h"

#include <QPointer>
#include <QWidget>

QuibAsk::QuibAsk(QString title, std::optional<QString> message, QList<QuibAskAction> actions, QObject* owner,
                 AskCenter& center)
    : QObject(owner), m_center(center), m_title(std::move(title)), m_message(std::move(message)),
      m_actions(std::move(actions))
{
}

QuibAsk::~QuibAsk()
{
    // Withdraws directly, so presentedChanged isn't emitted from a dying object.
    if (m_presented)
        withdraw();
}

void QuibAsk::setPresented(bool presented)
{
    if (presented == m_presented)
        return;
    // Stored before the slot changes, so a call back with the same value stops at the check above.
    m_presented = presented;
    if (presented)
        raise();
    else
        withdraw();
    Q_EMIT presentedChanged(presented);
}

void QuibAsk::setQuestion(QString title, std::optional<QString> message, QList<QuibAskAction> actions)
{
    m_title = std::move(title);
    m_message = std::move(message);
    m_actions = std::move(actions);
}

void QuibAsk::raise()
{
    // The slot may keep the callback longer than this object lives.
    QPointer<QuibAsk> self(this);
    AskCenter::Ask ask{m_title, m_message, m_actions, [self] {
                           if (self)
                               self->setPresented(false);
                       }};
    m_center.setCurrent(std::move(ask), AskCenter::raiseTiming());
}

void QuibAsk::withdraw()
{
    const auto& current = m_center.current();
    if (current && current->title == m_title)
        m_center.setCurrent(std::nullopt, AskCenter::withdrawTiming());
}

QuibAsk* quibAsk(QWidget* screen, const QString& title, const std::optional<QString>& message,
                 const QList<QuibAskAction>& actions, bool presented)
{
    auto* ask = new QuibAsk(title, message, actions, screen);
    ask->setPresented(presented);
    return ask;
}
