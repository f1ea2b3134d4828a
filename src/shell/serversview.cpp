#include "serversview.h"

#include "design/kit/standin.h"

ServersView::ServersView(AppModel&, std::function<void()>, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Серверы"));
}
