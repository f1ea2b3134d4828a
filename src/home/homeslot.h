#pragma once
// A block of the home screen that enters and leaves with a transition and takes no
// room while it is out. The room it takes follows its own spring, so the blocks
// around it glide to their places instead of jumping when it comes or goes; the
// spacing before or after it is part of that room.
#include "design/motion/quibanimatedvalue.h"
#include "design/motion/quiblift.h"

#include <QWidget>

#include <functional>

class QuibTransitionLayer;
struct QuibTransition;
class QuibTiming;

class HomeSlot final : public QWidget
{
    Q_OBJECT
public:
    HomeSlot(QWidget* content, bool shown, QWidget* parent = nullptr);
    // The content is built only as the block first comes in: one that stays out costs
    // nothing, not even the fonts of its texts.
    HomeSlot(std::function<QWidget*()> build, bool shown, QWidget* parent = nullptr);
    // The column's spacing on either side of the block, taken and given back with it.
    void setGaps(int above, int below);
    // `fallback` times the transition when it has no timing of its own, and the room.
    void setShown(bool shown, const QuibTransition& transition, const QuibTiming& fallback);
    // In or out at once, with no transition.
    void setShownNow(bool shown);
    bool isShown() const { return m_shown; }
    // Null while a block built on demand has not come in yet.
    QWidget* content() const;
    // 0 while out, 1 while in; between while the room changes.
    double room() const { return m_room.value(); }
    // How the content is drawn now: in or out of its transition.
    QuibLift lift() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ensureLayer();
    int contentHeight(int width) const;
    void place();
    void settleIfDone();

    std::function<QWidget*()> m_build;
    QuibTransitionLayer* m_layer = nullptr;
    QuibAnimatedValue m_room;
    bool m_shown;
    int m_above = 0, m_below = 0;
};
