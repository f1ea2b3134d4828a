#include "hintforwarder.h"

#include <QEvent>

QSize HintForwarder::sizeHint() const
{
    return hinted()->sizeHint();
}

QSize HintForwarder::minimumSizeHint() const
{
    return hinted()->minimumSizeHint();
}

bool HintForwarder::hasHeightForWidth() const
{
    return hinted()->hasHeightForWidth();
}

int HintForwarder::heightForWidth(int width) const
{
    return hinted()->heightForWidth(width);
}

bool HintForwarder::event(QEvent* event)
{
    // The child has no layout around it: Qt posts its layout requests to us.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::event(event);
}
