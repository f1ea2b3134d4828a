#pragma once
// A list model over rows that carry their own identity (`key()`): a new list is brought
// in as removals, one reorder of the rows kept, insertions and changes of the rows whose
// content differs, so a view keeps its current row and repaints only what changed.
// Row needs `QString key() const` and `operator==`.

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <numeric>

template <typename Row>
class QuibKeyedRows : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    const QList<Row>& rows() const { return m_rows; }
    const Row& row(int i) const { return m_rows.at(i); }

protected:
    // Returns how many rows took new content (inserted or changed).
    int applyRows(QList<Row> next)
    {
        if (m_rows.isEmpty() || next.isEmpty()) {
            if (m_rows.isEmpty() && next.isEmpty())
                return 0;
            beginResetModel();
            m_rows = std::move(next);
            endResetModel();
            return int(m_rows.size());
        }
        QHash<QString, qsizetype> at;
        at.reserve(next.size());
        for (qsizetype i = 0; i < next.size(); ++i)
            at.insert(next.at(i).key(), i);
        if (scattered(at, next)) {
            // Changes all over the list (a search that opens every group): one reset is
            // cheaper than shifting the rows once per run. Views find their current row
            // again by its key.
            beginResetModel();
            m_rows = std::move(next);
            endResetModel();
            return int(m_rows.size());
        }

        // Rows that left, in runs from the end.
        for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
            if (at.contains(m_rows.at(i).key()))
                continue;
            const qsizetype last = i;
            while (i > 0 && !at.contains(m_rows.at(i - 1).key()))
                --i;
            beginRemoveRows({}, int(i), int(last));
            m_rows.remove(i, last - i + 1);
            endRemoveRows();
        }

        // The rows kept, put in their new order at once when it changed.
        QList<qsizetype> target;
        target.reserve(m_rows.size());
        for (const Row& r : std::as_const(m_rows))
            target.append(at.value(r.key()));
        if (!std::is_sorted(target.begin(), target.end())) {
            Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
            QList<qsizetype> order(m_rows.size());
            std::iota(order.begin(), order.end(), 0);
            std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return target.at(a) < target.at(b); });
            QList<qsizetype> place(m_rows.size());
            QList<Row> sorted;
            sorted.reserve(m_rows.size());
            for (qsizetype p = 0; p < order.size(); ++p) {
                place[order.at(p)] = p;
                sorted.append(m_rows.at(order.at(p)));
            }
            const QModelIndexList from = persistentIndexList();
            QModelIndexList to;
            to.reserve(from.size());
            for (const QModelIndex& index : from)
                to.append(this->index(int(place.at(index.row()))));
            changePersistentIndexList(from, to);
            m_rows = std::move(sorted);
            Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        }

        // New rows in runs, and changed ones.
        int updates = 0;
        for (qsizetype i = 0; i < next.size();) {
            if (i < m_rows.size() && m_rows.at(i).key() == next.at(i).key()) {
                const qsizetype first = i;
                while (i < m_rows.size() && i < next.size() && m_rows.at(i).key() == next.at(i).key() &&
                       !(m_rows.at(i) == next.at(i))) {
                    m_rows[i] = next.at(i);
                    ++i;
                }
                if (i > first) {
                    updates += int(i - first);
                    Q_EMIT dataChanged(index(int(first)), index(int(i - 1)));
                } else {
                    ++i;
                }
                continue;
            }
            const qsizetype end = i < m_rows.size() ? at.value(m_rows.at(i).key()) : next.size();
            beginInsertRows({}, int(i), int(end - 1));
            m_rows.insert(i, end - i, Row{});
            std::copy(next.begin() + i, next.begin() + end, m_rows.begin() + i);
            endInsertRows();
            updates += int(end - i);
            i = end;
        }
        return updates;
    }

private:
    // Rows come and go in more places than are worth a signal each.
    bool scattered(const QHash<QString, qsizetype>& at, const QList<Row>& next) const
    {
        static constexpr int runs = 16;
        int seen = 0;
        QSet<QString> before;
        before.reserve(m_rows.size());
        bool gone = false;
        for (const Row& r : m_rows) {
            before.insert(r.key());
            const bool leaves = !at.contains(r.key());
            if (leaves && !gone && ++seen > runs)
                return true;
            gone = leaves;
        }
        bool fresh = false;
        for (const Row& r : next) {
            const bool comes = !before.contains(r.key());
            if (comes && !fresh && ++seen > runs)
                return true;
            fresh = comes;
        }
        return false;
    }

    QList<Row> m_rows;
};
