#include "linkemailrow.h"

#include "design/kit/standin.h"

LinkEmailRow::LinkEmailRow(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Привязать почту"));
}
