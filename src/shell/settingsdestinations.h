#pragma once
// The builders of the screens the settings tab opens. Most of those screens belong to
// other parts of the client, which settings does not link; the shell does, and
// settingsScreens() wires each builder to the model and the shared service client.

#include "settings/settingsscreens.h"

class AppModel;

SettingsScreens settingsScreens(AppModel& model);
