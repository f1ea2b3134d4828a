#pragma once
// The protection tab's screen; openServers switches to the server list.

#include <QWidget>

#include <functional>

class AppModel;

class HomeView : public QWidget
{
    Q_OBJECT
public:
    explicit HomeView(AppModel& model, std::function<void()> openServers, QWidget* parent = nullptr);
};
