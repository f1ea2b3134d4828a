#pragma once
// "Выйти из аккаунта": asks once, then signs this device out through the model. While
// any user action of the model runs it is disabled and shows a spinner.

#include <QWidget>

class AccountButton;
class AppModel;
class QuibAsk;

class SignOutButton : public QWidget
{
    Q_OBJECT
public:
    explicit SignOutButton(AppModel& model, QWidget* parent = nullptr);

    AccountButton* button() const { return m_button; }
    // The question's flag (`confirm`).
    QuibAsk* confirm() const { return m_confirm; }

private:
    void follow();

    AppModel& m_model;
    AccountButton* m_button;
    QuibAsk* m_confirm;
};
