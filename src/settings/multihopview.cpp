#include "multihopview.h"

#include "shell/standin.h"

MultihopView::MultihopView(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Многократный переход"));
}
