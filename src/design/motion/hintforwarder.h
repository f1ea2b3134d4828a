#pragma once
// A widget that shows one child over its whole area and stands in for that child in
// its parent's layout: size hints and height for width come from the child, and a
// change of the child's hints (a new text) re-lays out the parent.
#include <QWidget>

class HintForwarder : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    // The child whose hints are ours.
    virtual QWidget* hinted() const = 0;
    bool event(QEvent* event) override;
};
