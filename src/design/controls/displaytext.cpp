/*
 * Cleans text for display in one pass over its characters, after a first scan that finds whether
 * anything needs changing. Isolation builds on the cleaned text and adds its marks only when a
 * right-to-left character is found.
 */
#include "displaytext.h"

#include <algorithm>

namespace {

bool directionMark(char16_t u)
{
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

bool needsCleaning(QChar c, LineBreaks breaks)
{
    const char16_t u = c.unicode();
    if (u == u'\n')
        return breaks == LineBreaks::blank;
    return c.category() == QChar::Other_Control || directionMark(u);
}

} // namespace

QString isolatedText(const QString& text)
{
    // Cleaning comes first: it strips the text's own isolate marks, so none of them can close the
    // pair added below.
    const QString shown = displayableText(text);
    // Whole code points, because right-to-left scripts beyond the 16-bit range would be hidden in
    // surrogate pairs.
    const QList<uint> points = shown.toUcs4();
    const bool rightToLeft = std::any_of(points.cbegin(), points.cend(), [](uint c) {
        const QChar::Direction d = QChar::direction(char32_t(c));
        return d == QChar::DirR || d == QChar::DirAL || d == QChar::DirAN;
    });
    return rightToLeft ? QChar(u'\u2068') + shown + QChar(u'\u2069') : shown;
}

QString displayableText(const QString& text, LineBreaks breaks)
{
    // Most texts are clean: they are handed back shared, without a copy.
    if (std::none_of(text.cbegin(), text.cend(), [breaks](QChar c) { return needsCleaning(c, breaks); }))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r') {
            // When breaks are kept, a "\r" directly before "\n" writes nothing, so "a\r\nb" gives
            // one break, and so does "a\rb".
            if (breaks == LineBreaks::blank) {
                out += u' ';
            } else if (u == u'\n' || i + 1 >= text.size() || text.at(i + 1) != u'\n') {
                out += u'\n';
            }
        } else if (u == u'\t') {
            out += u' ';
        } else if (c.category() == QChar::Other_Control || directionMark(u)) {
            continue;
        } else {
            out += c;
        }
    }
    return out;
}
