#pragma once
// Approving another device's login by its code or QR image. Until it is built it shows its title.

#include <QWidget>

class AppModel;

class LinkDeviceView : public QWidget
{
    Q_OBJECT
public:
    explicit LinkDeviceView(AppModel& model, QWidget* parent = nullptr);
};
