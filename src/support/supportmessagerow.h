#pragma once
// One line of the support chat: the message's bubble on its role's side, the other side
// left free. A new message's bubble comes in (from 0.96 of its size, anchored at its
// bottom corner on its own side, and from transparent, under the send's spring).

#include "design/motion/quibanimatedvalue.h"
#include "design/motion/quibtiming.h"
#include "supportchatlook.h"
#include "supportrecords.h"

#include <QWidget>

class QHBoxLayout;
class SupportMessageBubble;

// How a bubble comes in.
struct SupportEnterLook
{
    double fromScale = 0.96;
    QuibTiming timing = QuibTiming::spring(0.5, 1.0);
    // More rows than this arriving at once are simply there.
    static constexpr qsizetype maxRows = 3;
};

class SupportMessageRow final : public QWidget
{
public:
    explicit SupportMessageRow(const SupportChatLook& look);

    const SupportMessage& message() const { return m_message; }
    SupportMessageBubble* bubble() const { return m_bubble; }
    bool entering() const { return m_enter.animating(); }

    // Plays the bubble's entrance; with reduced motion it is simply there.
    void enter();
    void setMessage(const SupportMessage& m);

private:
    void place(bool right);

    SupportChatLook m_look;
    SupportMessageBubble* m_bubble;
    QHBoxLayout* m_line;
    SupportMessage m_message;
    bool m_placed = false;
    QuibAnimatedValue m_enter{1.0};
};
