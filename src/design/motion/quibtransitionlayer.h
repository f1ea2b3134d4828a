#pragma once
// Shows one content widget and moves it in and out with a transition. While a
// transition runs, the content is hidden and a snapshot of it is painted with the
// current lift; the real widget comes back when the insertion ends.

#include "design/motion/quibanimatedvalue.h"
#include "design/motion/quibtransition.h"

#include "design/motion/hintforwarder.h"

#include <QPixmap>

class QuibTransitionLayer final : public HintForwarder
{
    Q_OBJECT
public:
    explicit QuibTransitionLayer(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    bool isShown() const { return m_shown; }
    bool animating() const { return m_progress.animating(); }
    QuibLift currentLift() const;

    // Inserts or removes the content; a transition without its own timing (the
    // reduced fade) uses `fallback`.
    void setShown(bool shown, const QuibTransition& transition,
                  const QuibTiming& fallback = QuibTiming::easeOut(0.2));
    void setShownNow(bool shown);
    // A cover that takes the keyboard as it comes: while it moves in, its content stays
    // on screen, drawing nothing, so its first control holds the focus from the start.
    void setLiveInsertion(bool live) { m_liveInsertion = live; }

    // The appear effect: the first time the layer comes on screen, the content fades
    // in (and, without reduced graphics, scales and sharpens).
    void appearOnFirstShow();

Q_SIGNALS:
    void transitionFinished(bool shown);

protected:
    QWidget* hinted() const override { return m_content; }
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void takeSnapshot();
    void onFrame();
    // The content out of sight for the move: hidden, or shown and drawing nothing.
    void stowContent();

    QWidget* m_content;
    QuibAnimatedValue m_progress{1.0};
    QuibTransition m_transition = QuibTransition::fade();
    bool m_shown = true;
    bool m_appear = false;
    bool m_liveInsertion = false;
    QPixmap m_snapshot;
    QPixmap m_blurred;
};

// quibAppear for widgets: wraps content in a layer that appears when first shown.
QuibTransitionLayer* quibAppear(QWidget* content, QWidget* parent = nullptr);
