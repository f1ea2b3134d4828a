#pragma once
// Screens the settings tab opens that later work builds; until then each shows its
// title, under the class name the real screen keeps. settingsScreens() hands the
// settings screen a builder for each of them and for the device-approval screen.

#include "settings/settingsscreens.h"

#include <QWidget>

class AppModel;

class AppsView : public QWidget
{
    Q_OBJECT
public:
    explicit AppsView(AppModel& model, QWidget* parent = nullptr);
};

class GamesView : public QWidget
{
    Q_OBJECT
public:
    explicit GamesView(AppModel& model, QWidget* parent = nullptr);
};

SettingsScreens settingsScreens(AppModel& model);
