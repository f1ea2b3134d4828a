#pragma once
// The heights a widget measured for a few widths, kept while what they were measured
// from stays the same. One layout pass asks for several widths (the preferred and the
// minimum, with and without a scroll bar), and every pass asks again; a wrapped text
// measured anew for each is shaped every time.
#include <QList>

#include <optional>
#include <utility>

template <typename Key> class HeightMemo final
{
public:
    // The height at `width` of what `key` describes; `measure(width)` runs only when
    // this key and width were not measured yet.
    template <typename Measure> int height(Key key, int width, Measure&& measure)
    {
        if (!m_key || !(*m_key == key)) {
            m_key = std::move(key);
            m_heights.clear();
        }
        for (const auto& [w, h] : m_heights) {
            if (w == width)
                return h;
        }
        const int h = measure(width);
        if (m_heights.size() == kept)
            m_heights.removeFirst();
        m_heights.append({width, h});
        return h;
    }

private:
    static constexpr qsizetype kept = 8;
    std::optional<Key> m_key;
    QList<std::pair<int, int>> m_heights;
};
