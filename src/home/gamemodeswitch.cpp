/*
 * Holds an optimistic position for game mode while a request to switch it is out. flip() stores
 * the wanted position and sends it, and on() prefers that to the model's status. statusChanged()
 * drops it once the status's game part appears or vanishes, and flip() drops it when the request
 * throws.
 */
#include "gamemodeswitch.h"

#include "core/core.h"
#include "core/gamesrecords.h"
#include "http/endpoints.h"
#include "model/appmodel.h"

#include <QPointer>

GameModeSwitch::GameModeSwitch(AppModel& model, QObject* parent) : QObject(parent), m_model(model)
{
    m_hadGame = model.status().game.has_value();
    connect(&model, &AppModel::statusChanged, this, &GameModeSwitch::statusChanged);
}

bool GameModeSwitch::on() const
{
    return m_pending.value_or(m_model.status().game.has_value());
}

void GameModeSwitch::statusChanged()
{
    // Once the service's game mode turns over, the chip follows the status again.
    const bool hasGame = m_model.status().game.has_value();
    // Compared with the last presence seen, not with m_pending: a status read before the service
    // has switched still shows the old state and must not undo the position asked for.
    if (hasGame != m_hadGame) {
        m_hadGame = hasGame;
        m_pending.reset();
    }
    Q_EMIT changed();
}

QCoro::Task<> GameModeSwitch::flip()
{
    QPointer<GameModeSwitch> self(this);
    const bool wanted = !on();
    m_pending = wanted;
    m_busy = true;
    Q_EMIT changed();
    bool ok = false;
    try {
        const GamesSwitch body{wanted};
        co_await m_model.core().send<GamesState>(Endpoints::gamesSwitch, body);
        ok = true;
    } catch (const std::exception&) {
        ok = false;
    }
    // The object may be destroyed while the coroutine waits, so members are touched only after
    // this check, repeated after the second wait.
    if (!self)
        co_return;
    if (ok) {
        co_await m_model.refreshStatus();
        if (!self)
            co_return;
    } else {
        m_pending.reset();
    }
    m_busy = false;
    Q_EMIT changed();
}
