#pragma once
// The back button of a pushed screen: "Назад" with a left chevron on a glass
// capsule, in a bar at the top of the screen. It and the Escape key dismiss the screen.

#include "design/controls/quibplainbutton.h"

#include <QWidget>

#include <functional>

struct QuibBackLook
{
    double padX = 16, padY = 9;
    int barSide = 16, barTop = 8, barBottom = 4;
};

class QuibBackButton final : public QuibPlainButton
{
    Q_OBJECT
public:
    explicit QuibBackButton(QWidget* parent = nullptr);

protected:
    void paintBackground(QPainter& painter) override;
    QMarginsF labelPadding() const override;
    bool hitButton(const QPoint& pos) const override;

private:
    QuibBackLook m_look;
};

// The row at the top of a pushed screen that holds the back button.
class QuibBackBar final : public QWidget
{
    Q_OBJECT
public:
    explicit QuibBackBar(QWidget* parent = nullptr);
    QuibBackButton* button() const { return m_button; }

private:
    QuibBackButton* m_button;
};

// Gives a pushed screen its back bar (inserted at the top of the screen's vertical
// layout, when it has one) and makes the button and Escape call `dismiss`.
QuibBackBar* quibBack(QWidget* screen, std::function<void()> dismiss);
