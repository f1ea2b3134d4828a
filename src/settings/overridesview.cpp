#include "overridesview.h"

#include "shell/standin.h"

OverridesView::OverridesView(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Переопределение IP-адресов"));
}
