#pragma once
// A block of the home screen that enters and leaves with a transition and takes no
// room while it is out.
#include <QWidget>

class QuibTransitionLayer;
struct QuibTransition;
class QuibTiming;

class HomeSlot : public QWidget
{
    Q_OBJECT
public:
    HomeSlot(QWidget* content, bool shown, QWidget* parent = nullptr);
    void setShown(bool shown, const QuibTransition& transition, const QuibTiming& fallback);
    bool isShown() const { return m_shown; }
    QWidget* content() const;

private:
    QuibTransitionLayer* m_layer;
    bool m_shown;
};
