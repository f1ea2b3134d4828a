#pragma once
// The invitation to attach an e-mail address, for users who logged in with an
// anonymous key: one row that opens the account's web cabinet in the browser.

#include <QCoroTask>
#include <QWidget>

class AppModel;
class Core;
class QuibPlainButton;

class LinkEmailRow : public QWidget
{
    Q_OBJECT
public:
    explicit LinkEmailRow(AppModel& model, QWidget* parent = nullptr);

    // The service the cabinet link is asked of; the shared one unless a test says otherwise.
    void setCore(Core& core) { m_core = &core; }

    // Asks for the cabinet page and opens it (the maker's main page when that fails).
    QCoro::Task<> open();

    bool opening() const { return m_opening; }
    QuibPlainButton* button() const { return m_button; }

private:
    Core* m_core;
    bool m_opening = false;
    QuibPlainButton* m_button;
};
