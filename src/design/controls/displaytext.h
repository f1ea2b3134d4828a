#pragma once
// A text from outside (a name, a note, a reward, a message) as it may be shown: tabs (and,
// for one-line texts, line breaks) as blanks, other control characters, which a font draws
// as boxes, and direction embeddings, overrides and isolates, which could turn the rest of
// a line around, left out. A text with nothing to change comes back as the same string.

#include <QString>

enum class LineBreaks {
    blank, // one line: a line break becomes a blank
    keep,  // several lines: "\r\n" and "\r" become "\n"
};

QString displayableText(const QString& text, LineBreaks breaks = LineBreaks::blank);
