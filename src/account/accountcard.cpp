#include "accountcard.h"

#include "design/kit/standin.h"

AccountCard::AccountCard(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Подписка"));
}
