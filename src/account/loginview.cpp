/*
 * Hands the widget and its title to standInTitle; the model is not read.
 */
#include "loginview.h"

#include "design/kit/standin.h"

LoginView::LoginView(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Вход"));
}
