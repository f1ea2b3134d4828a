#include "gamemodechip.h"

#include "core/l10n.h"

GameModeChip::GameModeChip(QWidget* parent) : QuibGlassButton(L(QStringLiteral("Игровой режим")), false, parent)
{
    setSymbol(QStringLiteral("gamecontroller.fill"));
}
