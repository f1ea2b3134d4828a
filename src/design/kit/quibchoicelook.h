#pragma once
// Sizes of the choice picker's capsule and its popover list.

struct QuibChoiceLook
{
    // Capsule.
    double padX = 12, padY = 6, gap = 4;
    // List.
    int listPad = 10, listSpacing = 2;
    double titlePadX = 12, titleBottom = 4;
    double rowPadX = 12, rowPadY = 8, rowGap = 10, minSpace = 16, rowRadius = 10, currentFill = 0.14;
    int minWidth = 220, maxHeight = 360;
    int windowInset = 8; // kept from the edges of the window the list opens in
    double panelRadius = 12, arrow = 8, panelFillDark = 0.97, panelFillLight = 0.98;
};
