#pragma once
// "Удалить аккаунт": asks once, then deletes the account through the model. Disabled
// while any user action of the model runs.

#include <QWidget>

class AccountButton;
class AppModel;
class QuibAsk;

class AccountRows : public QWidget
{
    Q_OBJECT
public:
    explicit AccountRows(AppModel& model, QWidget* parent = nullptr);

    AccountButton* button() const { return m_button; }
    QuibAsk* confirm() const { return m_confirm; }

private:
    AppModel& m_model;
    AccountButton* m_button;
    QuibAsk* m_confirm;
};
