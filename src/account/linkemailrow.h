#pragma once
// The invitation to attach an e-mail address, for users who logged in with an
// anonymous key: one row that opens the account's web cabinet in the browser.

#include <QWidget>

class AppModel;
class CabinetLink;
class QuibPlainButton;

class LinkEmailRow final : public QWidget
{
    Q_OBJECT
public:
    explicit LinkEmailRow(AppModel& model, QWidget* parent = nullptr);

    // What the row opens: the cabinet page (the maker's main page when that fails).
    CabinetLink& cabinet() const { return *m_cabinet; }
    QuibPlainButton* button() const { return m_button; }

private:
    CabinetLink* m_cabinet;
    QuibPlainButton* m_button;
};
