#pragma once
// A block of a column that comes and goes and takes no room while it is out. The room it
// takes (the column's spacing on either side of it included, see setGaps) follows its own
// motion, so the blocks around it glide to their places instead of jumping.
//
// Each change of room lays the enclosing columns out at once (settleColumnsAround), so the
// blocks above it stand still while it grows.
//
// The content comes and goes in one of two ways, chosen when the slot is made:
//  - with a transition (the default): a snapshot of it drawn with the transition's lift;
//  - revealed: the live content fades with the room and comes down a short way from the
//    block's top edge, clipped by the block, so its top (a heading) shows from the start
//    and a long list does not stream down from above; with reduced graphics it only fades.
// The content may be built on demand, as the block first comes in: one that stays out
// costs nothing, not even the fonts of its texts.

#include "design/motion/quibanimatedvalue.h"
#include "design/motion/quiblift.h"
#include "design/motion/quibtransition.h"

#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QuibTransitionLayer;

// Lays the columns around `block` out at once, from the outermost down, after its measure
// changed (a block came or went, a text grew by a line): each box then lays its blocks out
// in the size its own box has just given it. Left to the posted layout requests, the box
// around the block went first, in the height it had before, and squeezed the blocks beside
// it for a frame. A scroll area sizes its page on the way down.
void settleColumnsAround(QWidget* block);

class RevealSlot final : public QWidget
{
    Q_OBJECT
public:
    enum class Entrance { Transition, Reveal };
    // How far a revealed content comes down from above the block's top edge, at most.
    static constexpr int revealDrop = 24;

    RevealSlot(QWidget* content, bool shown, QWidget* parent = nullptr);
    RevealSlot(std::function<QWidget*()> build, bool shown, QWidget* parent = nullptr);
    RevealSlot(Entrance entrance, QWidget* content, bool shown, QWidget* parent = nullptr);
    RevealSlot(Entrance entrance, std::function<QWidget*()> build, bool shown, QWidget* parent = nullptr);

    // The column's spacing on either side of the block, taken and given back with it.
    void setGaps(int above, int below);
    // In or out, the room along `timing`; `transition` draws a transition block's content
    // (its own timing, if it has one, times the content). A block out of sight or under a
    // cover goes at once. Reduced motion is the caller's choice: it calls setShownNow.
    void setShown(bool shown, const QuibTransition& transition, const QuibTiming& timing);
    // The same for a revealed block, which needs no transition.
    void setShown(bool shown, const QuibTiming& timing) { setShown(shown, QuibTransition::fade(), timing); }
    // In or out at once, with no motion.
    void setShownNow(bool shown);

    bool isShown() const { return m_shown; }
    Entrance entrance() const { return m_entrance; }
    // Null while a block built on demand has not come in yet.
    QWidget* content() const { return m_content; }
    // How present the block is: 0 while out, 1 while in; between while the room changes.
    double room() const { return m_room.value(); }
    // The room or the content still moves.
    bool animating() const;
    // How a transition block's content is drawn now: in or out of its transition.
    QuibLift lift() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    // The block came to rest in this state (also after a jump).
    void finished(bool shown);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ensureContent();
    // The widget placed in the slot: the transition's layer, or the content itself.
    QWidget* placed() const;
    int contentHeight(int width) const;
    void onRoom();
    void fade();
    void place();
    void settleColumns();
    void settleIfDone();

    Entrance m_entrance;
    std::function<QWidget*()> m_build;
    QWidget* m_content = nullptr;
    QuibTransitionLayer* m_layer = nullptr;
    QuibAnimatedValue m_room;
    bool m_shown;
    int m_above = 0, m_below = 0;
    // A revealed block: set when the motion starts (with reduced graphics it does not drop),
    // and its fade while it moves.
    bool m_drops = true;
    QGraphicsOpacityEffect* m_fade = nullptr;
    // At rest since `finished` last told so.
    bool m_resting = false;
};
