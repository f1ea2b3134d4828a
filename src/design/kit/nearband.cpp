/*
 * Turns the page's offset into a pixel band: scrolled 1000, height 600, least 200 gives 400 to
 * 2200.
 */
#include "nearband.h"

#include <QWidget>

#include <algorithm>

NearBand NearBand::of(const QWidget* viewport, const QWidget* page, QPoint origin, int least)
{
    const int top = -page->mapTo(viewport, origin).y();
    const int height = viewport->height();
    const int near = std::max(height, least);
    return {qint64(top) - near, qint64(top) + height + near};
}
