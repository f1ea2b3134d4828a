#pragma once
// "Выйти из аккаунта": asks once, then signs this device out through the model. While
// any user action of the model runs it is disabled and shows a spinner.

#include <QWidget>

class AccountButton;
class AppModel;
class QuibAsk;

class SignOutButton final : public QWidget
{
    Q_OBJECT
public:
    explicit SignOutButton(AppModel& model, QWidget* parent = nullptr);

    struct Parts
    {
        AccountButton* button = nullptr;
        // The question's flag (`confirm`).
        QuibAsk* confirm = nullptr;
    };
    const Parts& parts() const { return m_parts; }

private:
    void follow();

    AppModel& m_model;
    Parts m_parts;
};
