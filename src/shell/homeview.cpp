/*
 * The constructor only passes the widget and its title to standInTitle().
 */
#include "homeview.h"

#include "shell/standin.h"

HomeView::HomeView(AppModel&, std::function<void()>, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Защита"));
}
