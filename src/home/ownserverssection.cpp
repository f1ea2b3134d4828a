/*
 * A plain widget that starts hidden, so it takes no layout space.
 */
#include "ownserverssection.h"

OwnServersSection::OwnServersSection(QWidget* parent) : QWidget(parent)
{
    hide();
}
