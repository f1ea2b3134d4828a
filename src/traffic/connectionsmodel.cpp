#include "connectionsmodel.h"

#include "core/jsoncodec.h"
#include "design/kit/quiblistfeed.h"
#include "routes.h"
#include "traffic/connectionsview.h"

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

int ConnectionsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_list ? 0 : int(m_list->size());
}

QVariant ConnectionsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ActiveConn& c = at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return ConnectionsView::title(c);
    case Qt::AccessibleTextRole:
        return ConnectionsView::title(c) + QStringLiteral(", ") + ConnectionsView::detail(c) + QStringLiteral(", ") +
               ConnectionsView::routeLabel(c.route);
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
    const QList<ActiveConn> before = m_list.value_or(QList<ActiveConn>{});
    const QByteArray reply = *body;
    // Built before the co_await: g++ 12 destroys a temporary inside one twice.
    std::function<Read()> work = [before, reply] {
        Read out;
        try {
            out.list = decodeConnections(reply).connections.value_or(QList<ActiveConn>{});
        } catch (const DecodeError&) {
            return out;
        }
        out.ok = true;
        out.changed = QuibListFeed::changedRuns(before, out.list);
        return out;
    };
    const Read read = co_await QuibListFeed::run<Read>(reply.size(), std::move(work));
    if (!self)
        co_return;
    if (!read.ok) {
        setFailed(true);
        co_return;
    }
    m_body = reply;
    m_failed = false;
    if (!m_list) {
        beginResetModel();
        m_list = read.list;
        m_rowUpdates += int(read.list.size());
        endResetModel();
        Q_EMIT changed();
        co_return;
    }
    const int had = int(m_list->size()), has = int(read.list.size());
    if (has < had) {
        beginRemoveRows({}, has, had - 1);
        m_list->resize(has);
        endRemoveRows();
    }
    for (const auto& [first, last] : read.changed) {
        for (int i = first; i <= last; ++i)
            (*m_list)[i] = read.list.at(i);
        m_rowUpdates += last - first + 1;
        Q_EMIT dataChanged(index(first), index(last));
    }
    if (has > had) {
        beginInsertRows({}, had, has - 1);
        m_list->append(read.list.mid(had));
        m_rowUpdates += has - had;
        endInsertRows();
    }
    m_list = read.list; // shares the reply's data
    Q_EMIT changed();
}
