/*
 * Runs the spinner between show and hide; the callback given to it schedules the wheel's repaints.
 */
#include "spinnerwheel.h"

#include "design/controls/quibtheme.h"

#include <QPainter>

SpinnerWheel::SpinnerWheel(int side, QWidget* parent) : QWidget(parent), m_spinner([this] { update(); })
{
    setFixedSize(side, side);
}

void SpinnerWheel::showEvent(QShowEvent*)
{
    m_spinner.setRunning(true);
}

void SpinnerWheel::hideEvent(QHideEvent*)
{
    m_spinner.setRunning(false);
}

void SpinnerWheel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by 2 on each edge: a side of 20 leaves 16.
    m_spinner.paint(p, QRectF(rect()).adjusted(2, 2, -2, -2), QuibTheme::shared().palette().hint);
}
