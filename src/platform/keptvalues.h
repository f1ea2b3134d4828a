#pragma once
// Values that are dear to make again (a measured text, a shaped line, a decoded image),
// kept by key for the thread that uses them. Bounded: once `limit` are kept, the next new
// key starts the store afresh.
#include <QHash>

#include <utility>

template <typename Key, typename Value>
class KeptValues
{
public:
    explicit KeptValues(qsizetype limit) : m_limit(limit) {}

    // The value kept for `key`, made by `make()` the first time. The reference holds
    // until the next value is made.
    template <typename Make>
    const Value& get(const Key& key, Make&& make)
    {
        if (const auto it = m_values.constFind(key); it != m_values.cend())
            return *it;
        if (m_values.size() >= m_limit)
            m_values.clear();
        return *m_values.insert(key, std::forward<Make>(make)());
    }
    void clear() { m_values.clear(); }

private:
    QHash<Key, Value> m_values;
    qsizetype m_limit;
};
