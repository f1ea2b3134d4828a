#pragma once
// The fixed system colours some home widgets use beside the palette's.
#include <QColor>

namespace SystemColors {
inline QColor red()
{
    return QColor(255, 59, 48);
}
inline QColor yellow()
{
    return QColor(255, 204, 0);
}
inline QColor cyan()
{
    return QColor(50, 173, 230);
}
inline QColor teal()
{
    return QColor(48, 176, 199);
}
} // namespace SystemColors
