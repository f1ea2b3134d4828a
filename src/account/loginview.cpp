#include "loginview.h"

#include "shell/standin.h"

LoginView::LoginView(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Вход"));
}
