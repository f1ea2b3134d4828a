/*
 * Gives the brand colour while looksUp() holds, orange otherwise.
 */
#include "appmodel.h"

#include "design/quibtheme.h"

QColor AppModel::accent() const
{
    const QuibPalette& p = QuibTheme::shared().palette();
    return looksUp() ? p.brand : p.orange;
}
