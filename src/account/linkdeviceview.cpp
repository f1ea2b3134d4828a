#include "linkdeviceview.h"

#include "shell/standin.h"

LinkDeviceView::LinkDeviceView(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Подключить другое устройство"));
}
