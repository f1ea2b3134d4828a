/*
 * Accepts a date in two passes: a hand-written scan fixes the shape, then Qt checks the values and
 * builds the result. Either pass failing gives no value.
 */
#include "internetdate.h"

std::optional<QDateTime> parseInternetDateTime(const QString& text, InternetDateForm form)
{
    // The shape, read by hand: a pattern engine here would be loaded and compiled at
    // start for the first notice's date alone.
    const auto is = [&](qsizetype at, char16_t c) { return at < text.size() && text.at(at) == c; };
    // Running past the end counts as a mismatch, so short or empty text fails without an index
    // going out of range.
    const auto digits = [&](qsizetype at, qsizetype count) {
        for (qsizetype i = at; i < at + count; ++i)
            if (i >= text.size() || text.at(i) < u'0' || text.at(i) > u'9')
                return false;
        return true;
    };
    if (!(digits(0, 4) && is(4, u'-') && digits(5, 2) && is(7, u'-') && digits(8, 2) && is(10, u'T') &&
          digits(11, 2) && is(13, u':') && digits(14, 2) && is(16, u':') && digits(17, 2)))
        return std::nullopt;
    // The fixed part fills positions 0 to 18, so "2024-05-01T10:00:00Z" has its zone at 19.
    qsizetype at = 19;
    if (is(at, u'.')) {
        if (!form.fraction || !digits(at + 1, 1))
            return std::nullopt;
        for (++at; digits(at, 1); ++at) {
        }
    }
    if (is(at, u'Z')) {
        ++at;
    } else if (is(at, u'+') || is(at, u'-')) {
        if (!digits(at + 1, 2))
            return std::nullopt;
        at += 3;
        if (is(at, u':'))
            ++at;
        else if (!form.offsetWithoutColon)
            return std::nullopt;
        if (!digits(at, 2))
            return std::nullopt;
        at += 2;
    } else {
        return std::nullopt;
    }
    if (at != text.size())
        return std::nullopt;
    // The shape check has already proved that positions 11 and 12 exist.
    if (!form.endOfDay && text.at(11) == u'2' && text.at(12) == u'4')
        return std::nullopt;
    // Month 13 fits the shape and is refused only here.
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}
