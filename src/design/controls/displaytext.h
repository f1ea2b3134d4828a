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

// A one-line text from outside to be placed inside a sentence of ours: displayable and,
// when it holds right-to-left script, isolated (FSI … PDI), so it neither turns around the
// quotes and punctuation around it nor takes its direction from them. A text without such
// script reads the same either way and is left as it is.
QString isolatedText(const QString& text);
