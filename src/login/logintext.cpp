/*
 * Decides what the login fields accept and how the QR login is paced, with no state beyond one
 * compiled pattern. Text is trimmed and filtered by code point, not by UTF-16 unit, so a character
 * outside the BMP is kept or dropped whole. The two QR functions put bounds on the numbers they
 * are given.
 */
#include "logintext.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace {

bool isSpace(char32_t c)
{
    // A tab is a control character, not a space separator, so it has to be named.
    return c == U'\t' || u_charType(UChar32(c)) == U_SPACE_SEPARATOR;
}

// Caps that keep a silly service value from overflowing the timers: a day between
// polls, ten years of lifetime.
constexpr qint64 longestPeriod = 24 * 3600;
constexpr qint64 longestLifetime = 10ll * 365 * 24 * 3600;

struct QrPace
{
    static constexpr qint64 defaultPeriod = 5, shortestPeriod = 3, periodAsGiven = 4;
    static constexpr qint64 defaultLifetime = 600;
};

} // namespace

QString trimSpaces(const QString& text)
{
    const QList<uint> points = text.toUcs4();
    qsizetype first = 0, last = points.size();
    while (first < last && isSpace(points[first]))
        ++first;
    // Stops at `first`, so a text of nothing but spaces gives an empty string.
    while (last > first && isSpace(points[last - 1]))
        --last;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData() + first), last - first);
}

bool isEmail(const QString& text)
{
    // ICU's own engine, so \s, $ and the line terminators mean what the rule was written for.
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parse;
        return std::unique_ptr<icu::RegexPattern>(icu::RegexPattern::compile(
            icu::UnicodeString(u"^[^@\\s]+@[^@\\s]+\\.[A-Za-z]{2,}$"), 0, parse, status));
    }();
    // The pattern is compiled once; had that failed, no text would count as e-mail for the rest of
    // the run.
    if (!pattern)
        return false;
    const QString trimmed = trimSpaces(text);
    // Held in a variable because the matcher refers to the subject and does not copy it.
    const icu::UnicodeString subject(reinterpret_cast<const char16_t*>(trimmed.utf16()),
                                     int32_t(trimmed.size()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(subject, status));
    if (U_FAILURE(status) || !matcher)
        return false;
    const bool found = matcher->find(status);
    return U_SUCCESS(status) && found;
}

// The limit counts the characters kept, not those passed over: "12a½34567" with a limit of 6 gives
// "12½345".
QString numericCode(const QString& text, int limit)
{
    QString kept;
    int count = 0;
    for (const char32_t c : text.toUcs4()) {
        if (count >= limit)
            break;
        if (u_getNumericValue(UChar32(c)) == U_NO_NUMERIC_VALUE)
            continue;
        kept += QString::fromUcs4(&c, 1);
        ++count;
    }
    return kept;
}

QStringList codePoints(const QString& text)
{
    QStringList out;
    for (const char32_t c : text.toUcs4())
        out.append(QString::fromUcs4(&c, 1));
    return out;
}

// An interval of 2 gives 3 s, 4 gives 4 s, and 100000 is cut to 86400 s; zero and negative values
// come out as 3 s too.
std::chrono::seconds qrPollPeriod(std::optional<qint64> interval)
{
    if (!interval)
        return std::chrono::seconds(QrPace::defaultPeriod);
    if (*interval < QrPace::periodAsGiven)
        return std::chrono::seconds(QrPace::shortestPeriod);
    return std::chrono::seconds(std::min(*interval, longestPeriod));
}

std::chrono::seconds qrLifetime(std::optional<qint64> expiresIn)
{
    return std::chrono::seconds(std::min(expiresIn.value_or(QrPace::defaultLifetime), longestLifetime));
}
