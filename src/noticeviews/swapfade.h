#pragma once
// A cover over part of a screen while what is under it changes all at once (a tab of
// cards for another): it shows the old look fading into the new one, both taken once as
// pictures, so the content under it lays out and paints only for the change and each
// frame repaints the cover alone. It lets mouse events through; scrolling or a further
// change ends it at once.

#include "design/motion/quibanimatedvalue.h"

#include <QPixmap>
#include <QWidget>

class SwapFade final : public QWidget
{
    Q_OBJECT
public:
    // Covers `area` of `parent` (in its coordinates) while it plays.
    explicit SwapFade(QWidget* parent);

    // Takes the look of `area` before the change and holds it on screen.
    void hold(const QRect& area);
    // Takes the look after the change (laid out by now) and fades to it along `timing`.
    void play(const QuibTiming& timing);
    // Ends at once, showing what is under it.
    void stop();

    bool holding() const { return !m_from.isNull(); }
    bool playing() const { return m_fade.animating(); }
    // 0: the old look, 1: the new one.
    double progress() const { return std::clamp(m_fade.value(), 0.0, 1.0); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap take() const;

    QPixmap m_from, m_to;
    QuibAnimatedValue m_fade{1.0};
};
