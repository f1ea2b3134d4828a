#pragma once
// The screen shown while the account is logged out.

#include <QWidget>

class AppModel;

class LoginView : public QWidget
{
    Q_OBJECT
public:
    explicit LoginView(AppModel& model, QWidget* parent = nullptr);
};
