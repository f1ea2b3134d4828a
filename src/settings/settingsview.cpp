#include "settingsview.h"

#include "shell/standin.h"

SettingsView::SettingsView(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Настройки"));
}
