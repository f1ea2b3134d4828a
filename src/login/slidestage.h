#pragma once
// Holds the pages of the login screen and moves between them: the leaving page slides
// out to one side while the arriving one comes in from the other, both fading. With
// reduce motion the pages only cross-fade.

#include "design/motion/quibanimatedvalue.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class SlideStage final : public QWidget
{
    Q_OBJECT
public:
    explicit SlideStage(QWidget* parent = nullptr);

    // Adds a page (hidden until shown); the stage owns it.
    void addPage(QWidget* page);
    // Shows `to` in place of the current page. Forward: the current page leaves to the
    // leading edge and `to` comes from the trailing edge; backward the other way round.
    void showPage(QWidget* to, bool forward, bool reduceMotion);
    QWidget* current() const { return m_current; }
    bool animating() const { return m_progress.animating(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onFrame();

    QPointer<QWidget> m_current;
    QPixmap m_from, m_to;
    bool m_forward = true;
    bool m_reduce = false;
    QuibAnimatedValue m_progress{1.0};
};
