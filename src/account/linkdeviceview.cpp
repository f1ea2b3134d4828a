#include "linkdeviceview.h"

#include "design/kit/standin.h"

LinkDeviceView::LinkDeviceView(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Подключить другое устройство"));
}
