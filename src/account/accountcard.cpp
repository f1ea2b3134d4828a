#include "accountcard.h"

#include "shell/standin.h"

AccountCard::AccountCard(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Подписка"));
}
