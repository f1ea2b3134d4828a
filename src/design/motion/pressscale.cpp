/*
 * Turns a button's pressed and released signals into spring moves of one scale value, which
 * repaints the button as it changes.
 */
#include "pressscale.h"

#include <QAbstractButton>

PressScale::PressScale(QAbstractButton* button) : QObject(button)
{
    m_scale.setCallback([button] { button->update(); });
    QObject::connect(button, &QAbstractButton::pressed, this, [this] { follow(true); });
    QObject::connect(button, &QAbstractButton::released, this, [this] { follow(false); });
}

void PressScale::follow(bool pressed)
{
    // A release in mid-press turns the running spring round from its current scale and velocity.
    m_scale.animateTo(pressed ? m_look.pressed : 1.0, QuibTiming::spring(m_look.response, m_look.damping));
}
