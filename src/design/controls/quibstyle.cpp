#include "quibstyle.h"

#include <QStyleFactory>

// Fusion draws transient scroll bars itself (thin, widening under the pointer, fading
// when scrolling stops); the scroll area then lays them over its viewport.
QuibStyle::QuibStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int QuibStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const
{
    if (hint == SH_ScrollBar_Transient)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
