#pragma once
// The popup card of the first important notice not yet shown; nothing while there is none.

#include <QWidget>

class AppModel;

class ImportantNoticeHost : public QWidget
{
    Q_OBJECT
public:
    explicit ImportantNoticeHost(AppModel& model, QWidget* parent = nullptr);
};
