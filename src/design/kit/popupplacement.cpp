/*
 * Picks the side first, cuts the height to its room, then shifts the frame sideways and aims the
 * arrow from there.
 */
#include "popupplacement.h"

#include <algorithm>

PopupPlacement placePopup(const QRect& anchor, QSize size, const QRect& room, int arrow, int inset,
                          int arrowInset)
{
    const QRect inside = room.adjusted(inset, inset, -inset, -inset);
    PopupPlacement out;
    const int roomBelow = inside.bottom() - anchor.bottom();
    const int roomAbove = anchor.top() - inside.top();
    // A height of 300 with 200 below and 250 above opens above, cut to 250.
    out.below = size.height() <= roomBelow || (size.height() > roomAbove && roomBelow >= roomAbove);
    const int height = std::max(arrow + 1, std::min(size.height(), out.below ? roomBelow : roomAbove));
    const int width = std::min(size.width(), inside.width());
    const int left = std::clamp(anchor.center().x() - width / 2, inside.left(),
                                std::max(inside.left(), inside.right() + 1 - width));
    const int top = out.below ? anchor.bottom() + 1 : anchor.top() - height;
    out.frame = QRect(left, top, width, height);
    // At width 20 and inset 16 both bounds become 10, the middle, so the clamp stays valid.
    out.arrowX = std::clamp(anchor.center().x() - left, std::min(arrowInset, width / 2),
                            std::max(width / 2, width - arrowInset));
    return out;
}
