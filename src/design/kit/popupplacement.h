#pragma once
// Where a popover opens next to the control it belongs to: under it when it fits in the
// room given (the control's window on the screen), else above it, else on the side with
// more room, cut to that room. Kept inside the room from side to side too, with the
// arrow still pointing at the control's centre.

#include <QRect>

struct PopupPlacement
{
    QRect frame;       // the whole popover, arrow included, in the same coordinates as the room
    bool below = true; // the arrow is on the top edge
    int arrowX = 0;    // the arrow's tip, from the popover's left edge
};

// `size` is what the popover would like, `arrow` the height of its tip, `inset` the gap
// kept from the room's edges and `arrowInset` the distance of the tip from the popover's
// corners.
PopupPlacement placePopup(const QRect& anchor, QSize size, const QRect& room, int arrow, int inset,
                          int arrowInset);
