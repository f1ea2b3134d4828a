#pragma once
// The part of a long scrolled list worth building rows for: what shows of it now, and a
// screen's height more each way (at least `least` pixels), so a scroll step finds its
// rows built.

#include <QtGlobal>

class QPoint;
class QWidget;

struct NearBand
{
    qint64 from = 0, to = -1; // in the list's own pixels, from `origin`

    // `origin` is the list's top left corner in `page`, the widget `viewport` scrolls.
    static NearBand of(const QWidget* viewport, const QWidget* page, QPoint origin, int least);
};
