#pragma once
// "Удалить аккаунт": asks once, then deletes the account through the model. Disabled
// while any user action of the model runs.

#include <QWidget>

class AccountButton;
class AppModel;
class QuibAsk;

class AccountRows final : public QWidget
{
    Q_OBJECT
public:
    explicit AccountRows(AppModel& model, QWidget* parent = nullptr);

    struct Parts
    {
        AccountButton* button = nullptr;
        // The question's flag (`confirm`).
        QuibAsk* confirm = nullptr;
    };
    const Parts& parts() const { return m_parts; }

private:
    AppModel& m_model;
    Parts m_parts;
};
