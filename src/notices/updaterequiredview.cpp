#include "updaterequiredview.h"

#include "shell/standin.h"

UpdateRequiredView::UpdateRequiredView(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Требуется обновление"));
}
