/*
 * Wraps a small spinner in a widget that starts hidden; setRunning() switches the turning and the
 * visibility together, and painting stays two pixels inside the edge.
 */
#include "loginspinner.h"

#include "design/controls/quibtheme.h"

#include <QPainter>

LoginSpinner::LoginSpinner(double size, QWidget* parent) : QWidget(parent), m_spinner([this] { update(); })
{
    setFixedSize(int(size), int(size));
    hide();
}

void LoginSpinner::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    m_spinner.setRunning(running);
    setVisible(running);
}

void LoginSpinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    m_spinner.paint(p, QRectF(rect()).adjusted(2, 2, -2, -2), QuibTheme::shared().palette().hint);
}
