#pragma once
// Values that are dear to make again (a measured text, a shaped line, a blurred mask, a
// rendered icon), kept by a typed key for the thread that uses them. Bounded by cost:
// each value costs what `Cost` says of it (one by default, its bytes for an image), and
// while the kept values cost more than the budget the least recently used one goes.
#include <QHash>

#include <algorithm>
#include <list>
#include <utility>

// Every value costs one: the budget is a number of values.
struct KeptOne
{
    template <typename Value> qsizetype operator()(const Value&) const { return 1; }
};

// The bytes of an image (QImage or QPixmap) or of anything with `sizeInBytes()`.
struct KeptBytes
{
    template <typename Value> qsizetype operator()(const Value& value) const
    {
        return std::max<qsizetype>(1, value.sizeInBytes());
    }
};

template <typename Key, typename Value, typename Cost = KeptOne> class KeptValues final
{
public:
    explicit KeptValues(qsizetype budget, Cost cost = {}) : m_budget(budget), m_cost(std::move(cost)) {}
    KeptValues(const KeptValues&) = delete;
    KeptValues& operator=(const KeptValues&) = delete;

    // The value kept for `key`, made by `make()` when it is not kept. The reference
    // holds until the next value is made: a hit moves nothing in memory.
    template <typename Make> const Value& get(const Key& key, Make&& make)
    {
        if (const auto it = m_index.constFind(key); it != m_index.cend()) {
            m_order.splice(m_order.begin(), m_order, *it);
            return (*it)->value;
        }
        // Made before anything is touched: `make` may throw, or ask this store for another value.
        Value made = std::forward<Make>(make)();
        const qsizetype cost = m_cost(made);
        m_order.push_front(Entry{key, std::move(made), cost});
        m_index.insert(key, m_order.begin());
        m_total += cost;
        // The newest value stays even when it alone is over the budget.
        while (m_total > m_budget && m_order.size() > 1) {
            m_total -= m_order.back().cost;
            m_index.remove(m_order.back().key);
            m_order.pop_back();
        }
        return m_order.front().value;
    }
    bool contains(const Key& key) const { return m_index.contains(key); }
    void clear()
    {
        m_index.clear();
        m_order.clear();
        m_total = 0;
    }
    qsizetype size() const { return m_index.size(); }
    // What the kept values cost together.
    qsizetype cost() const { return m_total; }

private:
    struct Entry
    {
        Key key;
        Value value;
        qsizetype cost;
    };
    // Most recently used first.
    std::list<Entry> m_order;
    QHash<Key, typename std::list<Entry>::iterator> m_index;
    qsizetype m_budget;
    qsizetype m_total = 0;
    Cost m_cost;
};
