#pragma once
// The screen on which this computer lets another device into the account by that
// device's login code or QR code.

#include <QWidget>

class LinkDeviceView : public QWidget
{
    Q_OBJECT
public:
    explicit LinkDeviceView(QWidget* parent = nullptr);
};

// The screen as the account card pushes it: with the back bar, which (like Escape)
// returns to the screen below.
QWidget* linkDeviceScreen();
