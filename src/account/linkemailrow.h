#pragma once
// The reminder row that links an e-mail address to the account. Until it is built it shows its title.

#include <QWidget>

class AppModel;

class LinkEmailRow : public QWidget
{
    Q_OBJECT
public:
    explicit LinkEmailRow(AppModel& model, QWidget* parent = nullptr);
};
