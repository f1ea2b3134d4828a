#pragma once
// The on/off switch of a toggle row. It never flips itself: a click asks for the
// other value (flipRequested) and the row sets what its caller then reports.

#include "design/kit/settingsrowslook.h"
#include "design/motion/quibanimatedvalue.h"

#include <QAbstractButton>

class SettingsSwitch final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SettingsSwitch(bool on, QWidget* parent = nullptr);
    bool isOn() const { return m_on; }
    // Moves the knob to the value (animated unless `now`).
    void setOn(bool on, bool now = false);
    double knob() const { return m_knob.value(); }
    QSize sizeHint() const override;

Q_SIGNALS:
    void flipRequested(bool wanted);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    SettingsRowsLook m_look;
    bool m_on;
    QuibAnimatedValue m_knob;
};
