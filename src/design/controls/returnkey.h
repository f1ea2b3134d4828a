#pragma once
// Return and Enter press a focused button of ours, as Space does.
#include <QAbstractButton>
#include <QKeyEvent>

inline bool quibReturnPress(QAbstractButton* button, QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        button->click();
        return true;
    }
    return false;
}

// A button class of ours that answers Return and Enter as it answers Space.
template <class Button> class QuibReturnButton : public Button
{
public:
    using Button::Button;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!quibReturnPress(this, event))
            Button::keyPressEvent(event);
    }
};
