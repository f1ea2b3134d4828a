#pragma once
// A text from outside (a name, a note, a reward) as it may be shown: line breaks and tabs
// as blanks, other control characters, which a font draws as boxes, and direction
// embeddings, overrides and isolates, which could turn the rest of a line around, left out.

#include <QString>

QString displayableText(const QString& text);
