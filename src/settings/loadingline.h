#pragma once
// A turning spinner with a text beside it, for a screen waiting for its first answer.
// The spinner turns only while the line is shown.

#include "design/controls/minispinner.h"

#include <QWidget>

class LoadingLine final : public QWidget
{
    Q_OBJECT
public:
    // The text is a display key.
    explicit LoadingLine(const QString& text, QWidget* parent = nullptr);
    bool turning() const { return m_spinner.running(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Wheel;
    Wheel* m_wheel = nullptr;
    MiniSpinner m_spinner;
};
