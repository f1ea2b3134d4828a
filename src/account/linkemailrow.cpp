#include "linkemailrow.h"

#include "shell/standin.h"

LinkEmailRow::LinkEmailRow(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Привязать почту"));
}
