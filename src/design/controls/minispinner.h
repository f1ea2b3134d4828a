#pragma once
// The small indeterminate spinner of the home widgets, painted by its host. It turns
// only while its host says it is shown, on the shared frame clock.
#include "design/motion/frameticker.h"
#include <QColor>
#include <QRectF>

class QPainter;

struct MiniSpinnerLook
{
    double seconds = 0.9; // one turn
    double sweep = 0.72;  // of the circle
    double width = 1.6;
};

class MiniSpinner final
{
public:
    explicit MiniSpinner(std::function<void()> repaint) : m_ticker(std::move(repaint)) {}
    void setRunning(bool running) { m_ticker.setRunning(running); }
    bool running() const { return m_ticker.running(); }
    void paint(QPainter& painter, const QRectF& rect, const QColor& color) const;

private:
    FrameTicker m_ticker;
};
