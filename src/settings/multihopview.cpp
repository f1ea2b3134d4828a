#include "multihopview.h"

#include "design/kit/standin.h"

MultihopView::MultihopView(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Многократный переход"));
}
