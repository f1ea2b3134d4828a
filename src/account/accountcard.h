#pragma once
// The subscription card at the top of the settings screen. Until it is built it shows its title.

#include <QWidget>

class AppModel;

class AccountCard : public QWidget
{
    Q_OBJECT
public:
    explicit AccountCard(AppModel& model, QWidget* parent = nullptr);
};
