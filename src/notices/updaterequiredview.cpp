#include "updaterequiredview.h"

#include "shell/standin.h"

UpdateRequiredView::UpdateRequiredView(AppModel&, QWidget* parent) : QWidget(parent)
{
    // It covers the whole window.
    setAutoFillBackground(true);
    standInTitle(this, QStringLiteral("Требуется обновление"));
}
