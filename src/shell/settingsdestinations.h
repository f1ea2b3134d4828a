#pragma once
// Screens the settings tab opens that later work builds; until then each shows its
// title, under the class name the real screen keeps. settingsScreens() hands the
// settings screen a builder for each of them and for the device-approval screen.

#include "settings/settingsscreens.h"

#include <QWidget>

class AppModel;

SettingsScreens settingsScreens(AppModel& model);
