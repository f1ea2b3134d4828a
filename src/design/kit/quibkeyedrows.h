#pragma once
// A list model over rows that carry their own identity (`key()`): a new list is brought
// in as removals, one reorder of the rows kept, insertions and changes of the rows whose
// content differs, so a view keeps its current row and repaints only what changed.
// Row needs `QString key() const` and `operator==`.
//
// Working out those steps costs a pass over both lists; for a long list it can be done
// away from the model (`plan`, on any thread) and the steps applied later (`applyPlan`),
// as long as the model's rows have not changed meanwhile (`generation`).

#include "quiblistfeed.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <numeric>

// The steps from one list of keyed rows to the next.
struct QuibKeyedPlan
{
    bool reset = false;
    QList<std::pair<int, int>> removed;  // runs [first, last], from the end, as applied
    QList<qsizetype> order;              // each kept row's new place, when their order changes
    QList<std::pair<int, int>> inserted; // runs [first, last] at their new places, ascending
    QList<std::pair<int, int>> changed;  // runs [first, last] at their new places, ascending
    // No step: the rows stay as they are.
    bool none() const
    {
        return !reset && removed.isEmpty() && order.isEmpty() && inserted.isEmpty() && changed.isEmpty();
    }
};

template <typename Row> class QuibKeyedRows : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    const QList<Row>& rows() const { return m_rows; }
    const Row& row(int i) const { return m_rows.at(i); }
    // Changes each time the rows do: a plan made against an older generation is stale.
    quint64 generation() const { return m_generation; }

    // The steps that turn `rows` into `next`. Pure: safe on any thread.
    static QuibKeyedPlan plan(const QList<Row>& rows, const QList<Row>& next)
    {
        QuibKeyedPlan p;
        if (rows.isEmpty() || next.isEmpty()) {
            p.reset = !(rows.isEmpty() && next.isEmpty());
            return p;
        }
        QHash<QString, qsizetype> at;
        at.reserve(next.size());
        for (qsizetype i = 0; i < next.size(); ++i)
            at.insert(next.at(i).key(), i);
        QHash<QString, qsizetype> was;
        was.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            was.insert(rows.at(i).key(), i);
        if (scattered(rows, at, next, was)) {
            // Changes all over the list (a search that opens every group): one reset is
            // cheaper than shifting the rows once per run. Views find their current row
            // again by its key.
            p.reset = true;
            return p;
        }

        // Rows that leave, in runs from the end; what stays, in its old order.
        QList<qsizetype> target; // each kept row's place in `next`
        target.reserve(rows.size());
        for (qsizetype i = rows.size() - 1; i >= 0; --i) {
            if (const auto it = at.constFind(rows.at(i).key()); it != at.cend()) {
                target.append(*it);
                continue;
            }
            const qsizetype last = i;
            while (i > 0 && !at.contains(rows.at(i - 1).key()))
                --i;
            p.removed.append({int(i), int(last)});
        }
        std::reverse(target.begin(), target.end());
        if (!std::is_sorted(target.begin(), target.end())) {
            QList<qsizetype> byPlace(target.size());
            std::iota(byPlace.begin(), byPlace.end(), 0);
            std::sort(byPlace.begin(), byPlace.end(),
                      [&](qsizetype a, qsizetype b) { return target.at(a) < target.at(b); });
            p.order.resize(target.size());
            for (qsizetype rank = 0; rank < byPlace.size(); ++rank)
                p.order[byPlace.at(rank)] = rank;
        }

        // At the new places: rows that come, and kept rows whose content differs.
        const auto extend = [](QList<std::pair<int, int>>& runs, qsizetype i) {
            if (!runs.isEmpty() && runs.last().second == int(i) - 1)
                runs.last().second = int(i);
            else
                runs.append({int(i), int(i)});
        };
        for (qsizetype i = 0; i < next.size(); ++i) {
            const auto it = was.constFind(next.at(i).key());
            if (it == was.cend())
                extend(p.inserted, i);
            else if (!(rows.at(*it) == next.at(i)))
                extend(p.changed, i);
        }
        return p;
    }

protected:
    // Returns how many rows took new content (inserted or changed).
    int applyRows(QList<Row> next)
    {
        const QuibKeyedPlan steps = plan(m_rows, next);
        return applyPlan(std::move(next), steps);
    }

    // Applies steps made by `plan` against the rows of this generation.
    int applyPlan(QList<Row> next, const QuibKeyedPlan& p)
    {
        if (p.reset) {
            beginResetModel();
            // A long list is freed away from the GUI thread.
            QuibListFeed::release(std::exchange(m_rows, std::move(next)));
            ++m_generation;
            endResetModel();
            return int(m_rows.size());
        }
        if (p.none()) {
            QuibListFeed::release(std::move(next));
            return 0;
        }
        ++m_generation;
        for (const auto& [first, last] : p.removed) {
            beginRemoveRows({}, first, last);
            m_rows.remove(first, last - first + 1);
            endRemoveRows();
        }
        if (!p.order.isEmpty()) {
            Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
            QList<Row> sorted(m_rows.size());
            for (qsizetype i = 0; i < m_rows.size(); ++i)
                sorted[p.order.at(i)] = std::move(m_rows[i]);
            const QModelIndexList from = persistentIndexList();
            QModelIndexList to;
            to.reserve(from.size());
            for (const QModelIndex& index : from)
                to.append(this->index(int(p.order.at(index.row()))));
            changePersistentIndexList(from, to);
            m_rows = std::move(sorted);
            Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        }
        int updates = 0;
        for (const auto& [first, last] : p.inserted) {
            beginInsertRows({}, first, last);
            m_rows.insert(first, last - first + 1, Row{});
            std::copy(next.begin() + first, next.begin() + last + 1, m_rows.begin() + first);
            endInsertRows();
            updates += last - first + 1;
        }
        for (const auto& [first, last] : p.changed) {
            std::copy(next.begin() + first, next.begin() + last + 1, m_rows.begin() + first);
            updates += last - first + 1;
            Q_EMIT dataChanged(index(first), index(last));
        }
        // What was copied in shares its data with the rows; the rest is freed aside.
        QuibListFeed::release(std::move(next));
        return updates;
    }

private:
    // Rows come and go in more places than are worth a signal each.
    static bool scattered(const QList<Row>& rows, const QHash<QString, qsizetype>& at, const QList<Row>& next,
                          const QHash<QString, qsizetype>& was)
    {
        static constexpr int runs = 16;
        int seen = 0;
        bool gone = false;
        for (const Row& r : rows) {
            const bool leaves = !at.contains(r.key());
            if (leaves && !gone && ++seen > runs)
                return true;
            gone = leaves;
        }
        bool fresh = false;
        for (const Row& r : next) {
            const bool comes = !was.contains(r.key());
            if (comes && !fresh && ++seen > runs)
                return true;
            fresh = comes;
        }
        return false;
    }

    QList<Row> m_rows;
    quint64 m_generation = 0;
};
