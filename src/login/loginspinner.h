#pragma once
// A small spinner widget that turns only while it is shown and running.

#include "design/controls/minispinner.h"

#include <QWidget>

class LoginSpinner final : public QWidget
{
    Q_OBJECT
public:
    explicit LoginSpinner(double size, QWidget* parent = nullptr);

    void setRunning(bool running);
    bool running() const { return m_running; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MiniSpinner m_spinner;
    bool m_running = false;
};
