/*
 * Derives a server's country code, flag and title from its name. countryCode() is tried first, and
 * a code found there is turned into a flag by arithmetic and into a title by regionnames. Without
 * a code, the name is split after its leading flag scalars. This works on code points, because a
 * regional indicator takes two UTF-16 units; leadingFlagLength() instead walks the UTF-16 text by
 * whole graphemes.
 */
#include "countries.h"

#include "platform/sharedhelpers.h"
#include "regionnames.h"

#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

namespace {

constexpr char32_t regionalA = 0x1F1E6;
constexpr char32_t regionalZ = 0x1F1FF;
constexpr char32_t regionalOffset = 0x1F1A5; // 'A' + offset = regional A
constexpr char32_t emojiSelector = 0xFE0F;
const QString countryPrefix = QStringLiteral("country:");

bool isRegional(char32_t c)
{
    return c >= regionalA && c <= regionalZ;
}

bool isSpace(char32_t c)
{
    return c == U'\t' || QChar::category(c) == QChar::Separator_Space;
}

bool isWordScalar(char32_t c)
{
    // Combining marks belong to the word, so a decomposed letter such as "й" written as "и" plus a
    // breve does not cut it in two.
    return c == U'-' || QChar::isLetter(c) || QChar::isMark(c);
}

QString fromScalars(const QList<uint>& scalars, qsizetype from = 0, qsizetype count = -1)
{
    const qsizetype n = count < 0 ? scalars.size() - from : count;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(scalars.constData() + from), n);
}

qsizetype leadingFlagCount(const QList<uint>& scalars)
{
    qsizetype n = 0;
    // Counts code points: "🇩🇪 Берлин" gives 2, as the space ends the run.
    while (n < scalars.size() && isFlagScalar(scalars[n]))
        ++n;
    return n;
}

// The first run of letters and hyphens; everything else separates words.
QString firstWord(const QString& text)
{
    const QList<uint> s = text.toUcs4();
    qsizetype begin = 0;
    while (begin < s.size() && !isWordScalar(s[begin]))
        ++begin;
    qsizetype end = begin;
    while (end < s.size() && isWordScalar(s[end]))
        ++end;
    return fromScalars(s, begin, end - begin);
}

// Spaces, tabs and other space separators; line breaks stay.
QString trimSpaces(const QString& text)
{
    const QList<uint> s = text.toUcs4();
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isSpace(s[begin]))
        ++begin;
    while (end > begin && isSpace(s[end - 1]))
        --end;
    return fromScalars(s, begin, end - begin);
}

} // namespace

bool isFlagScalar(char32_t scalar)
{
    // No character below U+231A is shown as an emoji by default: a plain name never
    // loads ICU's emoji tables, and a start-up that shows only such names maps none.
    constexpr char32_t firstEmojiPresentation = 0x231A;
    return isRegional(scalar) || scalar == emojiSelector ||
           (scalar >= firstEmojiPresentation &&
            u_hasBinaryProperty(UChar32(scalar), UCHAR_EMOJI_PRESENTATION));
}

std::optional<QString> countryCode(const QString& name)
{
    // The rest is returned unchecked, so group ids made by groupKey() can be passed back in as
    // names.
    if (name.startsWith(countryPrefix))
        return name.mid(countryPrefix.size());

    const QList<uint> s = name.toUcs4();
    // For "🇩🇪 Берлин", 0x1F1E9 - 0x1F1A5 = 0x44 is "D" and 0x1F1EA - 0x1F1A5 = 0x45 is "E", giving
    // "DE".
    if (s.size() >= 2 && isRegional(s[0]) && isRegional(s[1]))
        return QString(QChar(char16_t(s[0] - regionalOffset))) + QChar(char16_t(s[1] - regionalOffset));

    const QString word = firstWord(name);
    if (word.isEmpty())
        return std::nullopt;
    // The table's keys are lower-cased, so the word must be too: "Германия 2" is looked up as
    // "германия".
    return regionnames::codeForRussianName(word.toLower());
}

QString flagOf(const QString& code)
{
    QString out;
    for (uint c : code.toUpper().toUcs4()) {
        const char32_t shifted = c + regionalOffset;
        // Past the last Unicode code point there is no character to build, so the input character
        // is dropped.
        if (shifted > 0x10FFFF)
            continue;
        out += QString::fromUcs4(&shifted, 1);
    }
    return out;
}

QString plainFlag(const QString& name)
{
    if (const auto code = countryCode(name))
        return flagOf(*code);
    const QList<uint> s = name.toUcs4();
    const QString lead = fromScalars(s, 0, leadingFlagCount(s));
    return lead.isEmpty() ? QStringLiteral("🌐") : lead;
}

QString plainTitle(const QString& name)
{
    // A code ICU has no name for is shown as the code itself.
    if (const auto code = countryCode(name))
        return regionnames::name(*code, isEnglishUI() ? "en_US" : "ru_RU").value_or(*code);
    const QList<uint> s = name.toUcs4();
    const QString rest = trimSpaces(fromScalars(s, leadingFlagCount(s)));
    // A name made of nothing but emoji would leave an empty title, so it is kept whole.
    return rest.isEmpty() ? name : rest;
}

qsizetype leadingFlagLength(const QString& text)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    while (end < text.size()) {
        // The pair is joined before the test, since half of a regional indicator is not a flag
        // scalar.
        char32_t first = text.at(end).unicode();
        if (text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate())
            first = QChar::surrogateToUcs4(text.at(end), text.at(end + 1));
        if (!isFlagScalar(first))
            break;
        // A character starting with a flag scalar goes whole.
        graphemes.setPosition(end);
        const qsizetype next = graphemes.toNextBoundary();
        // toNextBoundary() gives -1 when there is no further boundary; stopping here keeps the
        // loop from running forever.
        if (next <= end)
            break;
        end = next;
    }
    // For "🇩🇪 Берлин" this is 4: two indicators of two units each, taken as one grapheme.
    return end;
}
