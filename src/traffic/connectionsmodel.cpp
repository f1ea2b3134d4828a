#include "connectionsmodel.h"

#include "core/jsoncodec.h"
#include "design/controls/displaytext.h"
#include "design/kit/quiblistfeed.h"
#include "endpoint.h"
#include "platform/bytes.h"
#include "routes.h"

#include <QPointer>

namespace {
// What a poll's reply comes to, worked out away from the list.
struct Read
{
    bool ok = false;
    QList<ActiveConn> list;
    QList<std::pair<int, int>> changed;
};
} // namespace

ConnectionsModel::ConnectionsModel(QObject* parent) : QAbstractListModel(parent) {}

QString ConnectionsModel::routeLabel(const QString& route)
{
    return Routes::connectionsLabel(route);
}

QString ConnectionsModel::title(const ActiveConn& conn)
{
    // The service names the host: no control character or direction override of it is shown.
    return displayableText(conn.host.isEmpty() ? conn.addr : conn.host);
}

QString ConnectionsModel::detail(const ActiveConn& conn)
{
    QString out = endpointText(conn.host, conn.addr, conn.port, conn.network);
    out += QStringLiteral(" · ↑ ") + bytes(conn.up) + QStringLiteral(" ↓ ") + bytes(conn.down);
    return out;
}

int ConnectionsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

QVariant ConnectionsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ActiveConn& c = at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return ConnectionsModel::title(c);
    case Qt::AccessibleTextRole:
        return ConnectionsModel::title(c);
    case Qt::AccessibleDescriptionRole: // moves with every poll: read, never announced
        return ConnectionsModel::detail(c) + QStringLiteral(", ") + ConnectionsModel::routeLabel(c.route);
    default:
        return {};
    }
}

void ConnectionsModel::setFailed(bool failed)
{
    if (failed == m_failed)
        return;
    m_failed = failed;
    Q_EMIT changed();
}

QCoro::Task<> ConnectionsModel::take(std::optional<QByteArray> body)
{
    if (!body) {
        setFailed(true);
        co_return;
    }
    // The same reply as last time: nothing to read.
    if (m_list && *body == m_body) {
        setFailed(false);
        co_return;
    }
    QPointer<ConnectionsModel> self(this);
    const QByteArray reply = *body;
    // Built before the co_await: g++ 12 destroys a temporary inside one twice. The list
    // shown goes with the work and is let go of there, so that no frame here holds it
    // when it is replaced.
    std::function<Read()> work = [before = m_list.value_or(QList<ActiveConn>{}), reply]() mutable {
        const QList<ActiveConn> shown = std::exchange(before, {});
        Read out;
        try {
            out.list = decodeConnections(reply).connections.value_or(QList<ActiveConn>{});
        } catch (const DecodeError&) {
            return out;
        }
        out.ok = true;
        out.changed = QuibListFeed::shareRuns(shown, out.list);
        return out;
    };
    Read read = co_await QuibListFeed::run<Read>(reply.size(), std::move(work));
    if (!self)
        co_return;
    if (!read.ok) {
        setFailed(true);
        co_return;
    }
    m_body = reply;
    m_failed = false;
    const int had = m_count, has = int(read.list.size());
    if (!m_list) {
        beginResetModel();
        m_list = std::move(read.list);
        m_count = has;
        m_rowUpdates += has;
        endResetModel();
        Q_EMIT changed();
        co_return;
    }
    // The new list replaces the old one whole; the rows are told apart by count alone,
    // so views only ever read rows below it.
    if (has < had) {
        beginRemoveRows({}, has, had - 1);
        m_count = has;
        endRemoveRows();
    }
    QuibListFeed::release(std::exchange(*m_list, std::move(read.list)));
    for (const auto& [first, last] : std::as_const(read.changed)) {
        m_rowUpdates += last - first + 1;
        Q_EMIT dataChanged(index(first), index(last));
    }
    if (has > had) {
        beginInsertRows({}, had, has - 1);
        m_count = has;
        m_rowUpdates += has - had;
        endInsertRows();
    }
    Q_EMIT changed();
}
