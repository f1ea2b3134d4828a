#include "overridesview.h"

#include "design/kit/standin.h"

OverridesView::OverridesView(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Переопределение IP-адресов"));
}
