/*
 * Fills its area with the background and shows one title, taking nothing from the model.
 */
#include "updaterequiredview.h"

#include "design/kit/standin.h"

UpdateRequiredView::UpdateRequiredView(AppModel&, QWidget* parent) : QWidget(parent)
{
    // It covers the whole window.
    setAutoFillBackground(true);
    standInTitle(this, QStringLiteral("Требуется обновление"));
}
