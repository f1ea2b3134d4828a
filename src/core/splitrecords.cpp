/*
 * Maps the split-tunnelling records to JSON and holds the text rules for their entries. isAddress
 * and domain work on the text alone and share no state: the first only tests, the second only
 * strips and doesn't check that what remains is a valid host. sortedUnique gives a list one fixed
 * order, so lists with the same entries become equal whatever order they were typed in.
 */
#include "splitrecords.h"

#include "core/jsoncodec.h"

#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>

template <> struct JsonFields<SplitState>
{
    using S = SplitState;
    static constexpr auto fields =
        std::make_tuple(json::field("enabled", &S::enabled), json::field("domains", &S::domains),
                        json::field("cidrs", &S::cidrs), json::field("russiaDirect", &S::russiaDirect));
};

template <> struct JsonFields<PolicyRules>
{
    static constexpr auto fields = std::make_tuple(json::field("domains", &PolicyRules::domains),
                                                   json::field("cidrs", &PolicyRules::cidrs));
};

JSON_RECORD_CODEC(SplitState)
JSON_RECORD_CODEC(PolicyRules)

qsizetype SplitState::textSizeHint() const
{
    // An estimate in UTF-16 units: keys, flags and escapes aren't counted, and non-ASCII text
    // takes more bytes in UTF-8. The entries "ab" and "cde" give 2 + 3 + 3 + 3 = 11.
    qsizetype size = 0;
    for (const std::optional<QStringList>* list : {&domains, &cidrs})
        if (*list)
            for (const QString& entry : **list)
                size += entry.size() + 3; // quotes and a comma
    return size;
}

namespace SplitEntries {

namespace {

// An optional sign and one or more ASCII digits whose value fits a signed 64-bit integer.
bool isWholeNumber(const QString& text)
{
    qsizetype at = 0;
    bool negative = false;
    if (at < text.size() && (text.at(at) == u'+' || text.at(at) == u'-')) {
        negative = text.at(at) == u'-';
        ++at;
    }
    // Covers both an empty text and a lone sign.
    if (at == text.size())
        return false;
    // Past this loop only ASCII digits are left, so toLatin1 loses nothing and from_chars can fail
    // only on overflow.
    for (qsizetype i = at; i < text.size(); ++i)
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return false;
    const QByteArray digits = text.mid(at).toLatin1();
    unsigned long long value = 0;
    const auto [end, err] = std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
    if (err != std::errc() || end != digits.constData() + digits.size())
        return false;
    // The sign was split off above, so the negative side reaches one further: -9223372036854775808
    // passes, +9223372036854775808 doesn't.
    const unsigned long long limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
    return value <= limit;
}

bool convertsAs(int family, const QString& text)
{
    // A NUL would end the C text early and let trailing junk pass.
    if (text.contains(QChar(0)))
        return false;
    const QByteArray raw = text.toUtf8();
    // Large enough for either family. The converted bytes are dropped; only whether inet_pton
    // succeeded matters.
    unsigned char buffer[sizeof(struct in6_addr)];
    return inet_pton(family, raw.constData(), buffer) == 1;
}

// Every character is a number (the first scalar of each has a Numeric_Type); an empty
// text counts as well.
bool allNumeric(const QString& text)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < text.size()) {
        // Steps by grapheme, so combining marks after a digit aren't judged on their own.
        const qsizetype end = graphemes.toNextBoundary();
        const char32_t scalar = QStringView(text).mid(start, end - start).toUcs4().value(0);
        if (u_getIntPropertyValue(UChar32(scalar), UCHAR_NUMERIC_TYPE) == U_NT_NONE)
            return false;
        start = end;
    }
    return true;
}

// UTF-16 order differs from code-point order only where a surrogate meets U+E000..U+FFFF.
bool codePointLess(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t p = a.at(i).unicode(), q = b.at(i).unicode();
        if (p == q)
            continue;
        const bool ps = QChar::isSurrogate(p), qs = QChar::isSurrogate(q);
        // U+1F600 starts with the unit D83D, which is below FF5E, yet its code point is above
        // U+FF5E; with p = FF5E and q = D83D this returns true.
        if (ps != qs)
            return qs; // a surrogate stands for a code point above the whole BMP
        return p < q;
    }
    // One text is a prefix of the other here, and the shorter goes first.
    return a.size() < b.size();
}

} // namespace

bool isAddress(const QString& text)
{
    const QStringList pieces = text.split(u'/', Qt::KeepEmptyParts);
    if (pieces.size() > 2)
        return false;
    if (pieces.size() == 2 && !isWholeNumber(pieces.at(1)))
        return false;
    return convertsAs(AF_INET, pieces.at(0)) || convertsAs(AF_INET6, pieces.at(0));
}

QString domain(const QString& text)
{
    QString s = text;
    if (const qsizetype scheme = s.indexOf(QStringLiteral("://")); scheme >= 0)
        s = s.mid(scheme + 3);
    // Cuts at whichever of the three comes first. This precedes the next two steps so that an @ or
    // a colon in a path or query isn't taken for a user part or a port.
    qsizetype cut = -1;
    for (const QChar c : {u'/', u'?', u'#'}) {
        const qsizetype at = s.indexOf(c);
        if (at >= 0 && (cut < 0 || at < cut))
            cut = at;
    }
    if (cut >= 0)
        s.truncate(cut);
    if (const qsizetype at = s.lastIndexOf(u'@'); at >= 0)
        s = s.mid(at + 1);
    // allNumeric accepts an empty text, so "example.com:" loses its colon, while "example.com:abc"
    // is kept whole.
    if (const qsizetype colon = s.lastIndexOf(u':'); colon >= 0 && allNumeric(s.mid(colon + 1)))
        s.truncate(colon);
    while (s.endsWith(u'.'))
        s.chop(1);
    if (s.startsWith(QStringLiteral("*.")))
        s.remove(0, 2);
    if (s.startsWith(QStringLiteral("www.")))
        s.remove(0, 4);
    return s;
}

QStringList sortedUnique(QStringList list)
{
    // std::unique removes only neighbouring duplicates, so the sort has to come first.
    std::sort(list.begin(), list.end(), codePointLess);
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

} // namespace SplitEntries
