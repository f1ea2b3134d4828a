#pragma once
// The home screen's game-mode chip: a glass capsule with the game-mode title. This
// build only shows it; turning game mode on and off comes with the desktop features.
#include "design/controls/quibglassbutton.h"

class GameModeChip : public QuibGlassButton
{
    Q_OBJECT
public:
    explicit GameModeChip(QWidget* parent = nullptr);
};
