#pragma once
// The small indeterminate spinner as a widget of its own: a square of the given side,
// drawn in the hint colour, turning only while it is shown.

#include "design/controls/minispinner.h"

#include <QWidget>

class SpinnerWheel final : public QWidget
{
    Q_OBJECT
public:
    explicit SpinnerWheel(int side, QWidget* parent = nullptr);
    bool turning() const { return m_spinner.running(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    MiniSpinner m_spinner;
};
