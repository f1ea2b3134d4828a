#pragma once
// The screens of other parts of the client that the settings screen opens. Its owner
// (the tab shell) fills in the builders; each builds a fresh screen on every push. An
// empty builder leaves its row doing nothing.

#include <QWidget>

#include <functional>

struct SettingsScreens
{
    using Build = std::function<QWidget*()>;
    Build linkDevice, invite, apps, split, lanProxy, devices, games;
    // Used by the look and help sections.
    Build switchGallery, bugReport, supportChat, doctor, connections, siteJournal;
};
