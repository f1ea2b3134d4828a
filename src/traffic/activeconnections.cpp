/*
 * Fetches the connections and passes the outcome, a body or none, to the list model, whose change
 * signal it forwards. The poll loop calls load() between start() and stop(), and shown() derives
 * the visible parts from the list, its failure flag and the tunnel state.
 */
#include "activeconnections.h"

#include "core/core.h"
#include "core/l10n.h"
#include "screen/pollloop.h"
#include "traffic/connectionsmodel.h"

#include <QPointer>

ActiveConnections::ActiveConnections(Core& core, QObject* parent)
    : QObject(parent), m_core(core), m_list(new ConnectionsModel(this)),
      m_poll(new PollLoop(
          period, [this] { return load(); }, this))
{
    connect(m_list, &ConnectionsModel::changed, this, &ActiveConnections::changed);
}

void ActiveConnections::setSleeper(ScopedWait::Sleeper sleeper)
{
    m_poll->setSleeper(std::move(sleeper));
}

void ActiveConnections::start()
{
    m_poll->start();
}

void ActiveConnections::stop()
{
    m_poll->stop();
}

bool ActiveConnections::polling() const
{
    return m_poll->running();
}

QCoro::Task<> ActiveConnections::load()
{
    // This object may be destroyed while the request is awaited; the members are touched only
    // after this check.
    QPointer<ActiveConnections> self(this);
    std::optional<QByteArray> body = co_await m_core.data(Endpoints::connections);
    if (!self)
        co_return;
    co_await m_list->take(std::move(body));
}

ActiveConnections::Shown ActiveConnections::shown(bool tunnelUp) const
{
    const std::optional<QList<ActiveConn>>& list = m_list->list();
    Shown out;
    // Once a list has been read, a later failed poll keeps the old rows and shows no failure line.
    out.failure = m_list->failed() && !list && tunnelUp;
    if (!tunnelUp)
        out.header = L(tunnelOffText);
    else if (list && !list->isEmpty())
        out.header = L(countText, {QString::number(list->size())});
    else if (list)
        out.header = L(noneText);
    out.rows = list && !list->isEmpty();
    return out;
}
