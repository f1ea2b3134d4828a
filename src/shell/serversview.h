#pragma once
// The server list; onPick returns to the home tab after a choice.

#include <QWidget>

#include <functional>

class AppModel;

class ServersView : public QWidget
{
    Q_OBJECT
public:
    explicit ServersView(AppModel& model, std::function<void()> onPick, QWidget* parent = nullptr);
};
