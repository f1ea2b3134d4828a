#pragma once
// The IP-address overrides screen. Until it is built it shows its title.

#include <QWidget>

class AppModel;

class OverridesView : public QWidget
{
    Q_OBJECT
public:
    explicit OverridesView(AppModel& model, QWidget* parent = nullptr);
};
