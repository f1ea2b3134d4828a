#include "serversview.h"

#include "shell/standin.h"

ServersView::ServersView(AppModel&, std::function<void()>, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Серверы"));
}
