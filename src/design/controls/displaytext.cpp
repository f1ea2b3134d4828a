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
