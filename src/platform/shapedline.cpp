/*
 * Builds the line as plain text, so markup shows literally, and lays it out beforehand.
 */
#include "shapedline.h"

#include <QTransform>

QStaticText shapedLine(const QString& text, const QFont& font)
{
    QStaticText line(text);
    line.setTextFormat(Qt::PlainText);
    line.setPerformanceHint(QStaticText::AggressiveCaching);
    line.prepare(QTransform(), font);
    return line;
}
