#pragma once
// The full-window screen shown while the service requires an update.

#include <QWidget>

class AppModel;

class UpdateRequiredView : public QWidget
{
    Q_OBJECT
public:
    explicit UpdateRequiredView(AppModel& model, QWidget* parent = nullptr);
};
