#include "settingsview.h"

#include "design/kit/standin.h"

SettingsView::SettingsView(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Настройки"));
}
