#pragma once
// A block that comes and goes inside a column. While it moves, its height follows the
// motion, so the blocks below travel with it instead of jumping or being overlapped, and
// the content fades and slides in from the block's top edge (clipped by the block). With
// reduced graphics it only fades; with reduced motion it jumps. `gap` is the column's
// spacing before the block: the block holds it itself, so it grows and shrinks with it.

#include "design/motion/quibanimatedvalue.h"

#include <QWidget>

class QGraphicsOpacityEffect;

class RevealBlock final : public QWidget
{
    Q_OBJECT
public:
    RevealBlock(QWidget* content, bool shown, int gap, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    bool isShown() const { return m_shown; }
    bool animating() const { return m_progress.animating(); }
    // How present the block is: 0 gone, 1 fully there.
    double progress() const { return m_progress.value(); }

    void setShown(bool shown, const QuibTiming& timing);
    void setShownNow(bool shown);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The motion ended (or the block jumped) at this state.
    void finished(bool shown);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int contentHeight(int width) const;
    double clamped() const;
    void jump();
    void onFrame();
    void place();

    QWidget* m_content;
    QuibAnimatedValue m_progress;
    bool m_shown;
    int m_gap;
    // Set when the motion starts: with reduced graphics the content does not slide.
    bool m_slides = true;
    QGraphicsOpacityEffect* m_fade = nullptr;
};
