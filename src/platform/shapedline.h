#pragma once
// A line of plain text laid out once for a font, to be drawn as often as it is shown:
// shaping is most of what drawing a short text costs.
#include <QFont>
#include <QStaticText>

QStaticText shapedLine(const QString& text, const QFont& font);
