// QuibList's heights: each row measured once per width and content (unseen rows taken to
// be as tall as the first), the running tops, and the settle that brings a change's height
// to the layouts around the list before anything is painted.

#include "quiblist.h"

#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QLayout>

#include <algorithm>
#include <cmath>

void QuibList::measure(int row) const
{
    ++m_measured;
    m_heights[size_t(row)] = std::max(0, m_rows->height(m_model->index(row, 0), width()));
    m_topsDirty = true;
}

int QuibList::estimate() const
{
    // Unseen rows are taken to be as tall as the first one.
    if (m_heights.empty())
        return 0;
    if (m_heights.front() < 0)
        measure(0);
    return m_heights.front();
}

int QuibList::rowHeight(int row) const
{
    if (m_width != width()) {
        // A new width: every height is measured again when its row is next seen.
        m_width = width();
        m_uniform = -1;
        std::fill(m_heights.begin(), m_heights.end(), -1);
        m_topsDirty = true;
    }
    if (m_rows && m_rows->uniform()) {
        if (m_uniform < 0 && count() > 0) {
            ++m_measured;
            m_uniform = std::max(0, m_rows->height(m_model->index(0, 0), width()));
        }
        return std::max(0, m_uniform);
    }
    const int h = m_heights[size_t(row)];
    return h >= 0 ? h : estimate();
}

const std::vector<int>& QuibList::tops() const
{
    if (m_width != width() && !m_heights.empty())
        rowHeight(0); // drops the heights of the old width
    if (m_topsDirty || m_tops.size() != m_heights.size() + 1) {
        m_tops.resize(m_heights.size() + 1);
        m_tops[0] = 0;
        if (m_rows && m_rows->uniform()) {
            const int h = m_heights.empty() ? 0 : rowHeight(0);
            for (size_t i = 0; i < m_heights.size(); ++i)
                m_tops[i + 1] = m_tops[i] + h;
        } else {
            if (m_rows && m_rows->cheap())
                for (size_t i = 0; i < m_heights.size(); ++i)
                    if (m_heights[i] < 0)
                        measure(int(i));
            const int guess = estimate();
            for (size_t i = 0; i < m_heights.size(); ++i)
                m_tops[i + 1] = m_tops[i] + (m_heights[i] >= 0 ? m_heights[i] : guess);
        }
        // Rows in motion: growing ones take their share of their height, and a closing
        // gap pushes the rows after it down.
        if (m_growFirst >= 0 && m_growLast < int(m_heights.size())) {
            const double share = std::clamp(m_motion.value(), 0.0, 1.0);
            int shift = 0;
            for (int i = m_growFirst; i < int(m_tops.size()) - 1; ++i) {
                const int h = m_tops[size_t(i) + 1] - m_tops[size_t(i)] + shift;
                if (i <= m_growLast)
                    shift -= h - int(std::lround(h * share));
                m_tops[size_t(i) + 1] += shift;
            }
        }
        m_gapNow = 0;
        if (m_gapBefore >= 0 && m_gapBefore < int(m_tops.size())) {
            m_gapNow = int(std::lround(m_gapHeight * (1.0 - std::clamp(m_motion.value(), 0.0, 1.0))));
            for (size_t i = size_t(m_gapBefore); i < m_tops.size(); ++i)
                m_tops[i] += m_gapNow;
        }
        m_topsDirty = false;
    }
    return m_tops;
}

void QuibList::measureWindow(int top, int bottom) const
{
    if (m_heights.empty() || (m_rows && m_rows->uniform()))
        return;
    const std::vector<int>& t = tops();
    int row = rowAt(std::max(top, m_padTop));
    if (row < 0)
        return;
    int y = m_padTop + t[size_t(row)];
    for (; row < int(m_heights.size()) && y < bottom; ++row) {
        if (m_heights[size_t(row)] < 0)
            measure(row);
        y += m_heights[size_t(row)];
    }
}

int QuibList::contentHeight() const
{
    return tops().back();
}

void QuibList::heightsChanged()
{
    // The repaint waits for the settle: a paint asked for now would draw the rows at the old
    // height, and the layout that follows the settle would paint them again.
    m_topsDirty = true;
    if (m_settlePending)
        return;
    m_settlePending = true;
    QMetaObject::invokeMethod(this, &QuibList::settleHeights, Qt::QueuedConnection);
}

void QuibList::settleHeights()
{
    // The rows that will show are measured now, so that the paint finds the height final.
    // The list keeps its top when it grows: what the viewport shows from there is measured,
    // past the list's old bottom too. A new height can take the scroll bar away or bring it,
    // and the rows are measured again at the new width before anything is painted.
    for (int pass = 0; pass < 2; ++pass) {
        const int before = width();
        QRect window = rect();
        if (m_area) {
            QWidget* port = m_area->viewport();
            window = QRect(mapFrom(port, QPoint(0, 0)), port->size());
        }
        measureWindow(std::max(0, window.top()), window.bottom() + 1);
        const int h = m_padTop + contentHeight() + m_padBottom;
        if (h != m_lastHeight) {
            m_lastHeight = h;
            updateGeometry();
            layOutAround();
        }
        if (width() == before)
            break;
    }
    // Cleared last: a resize met above is settled here, not once more later.
    m_settlePending = false;
    placeCard();
    update();
}

void QuibList::layOutAround()
{
    // A new height climbs the enclosing layouts one posted event per level, and the paint
    // already asked for would land between them, drawing the rows at a height about to
    // change. The layouts around the list take it now, up to the scroll area's page.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (m_viewport && w == m_viewport.data()) {
            QCoreApplication::sendPostedEvents(w, QEvent::LayoutRequest);
            return;
        }
        if (QLayout* layout = w->layout())
            layout->activate();
        if (w->isWindow())
            return;
    }
}

QRect QuibList::rowRect(int row) const
{
    if (row < 0 || row >= count())
        return {};
    // In motion, the part of the row that shows (a growing row is drawn cut to it).
    return QRect(0, m_padTop + tops()[size_t(row)], width(), shownHeight(row));
}

int QuibList::shownHeight(int row) const
{
    const std::vector<int>& t = tops();
    return t[size_t(row) + 1] - t[size_t(row)] - (row + 1 == m_gapBefore ? m_gapNow : 0);
}

int QuibList::rowAt(int y) const
{
    const std::vector<int>& t = tops();
    const int n = int(t.size()) - 1;
    const int at = y - m_padTop;
    if (n <= 0 || at < 0 || at >= t.back())
        return -1;
    const auto it = std::upper_bound(t.begin(), t.end(), at);
    return std::clamp(int(it - t.begin()) - 1, 0, n - 1);
}

QSize QuibList::sizeHint() const
{
    return {200, m_padTop + contentHeight() + m_padBottom};
}

QSize QuibList::minimumSizeHint() const
{
    return sizeHint();
}
