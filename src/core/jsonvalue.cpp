/*
 * Turns JSON text into a tree of values, reads integers out of number text, and writes quoted
 * strings. parseText decodes the bytes as UTF-8 and hands them to a recursive parser that builds
 * the tree from the leaves up. Numbers stay as text in the tree; toInt64 and toUInt64 convert them
 * later, when the wanted type is known. Malformed or out-of-range input gives no value rather than
 * an exception.
 */
#include "jsonvalue.h"

#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <limits>

namespace json {

Value Value::boolean(bool b)
{
    Value v(Type::Bool);
    v.m_bool = b;
    return v;
}

// Keeps the digits as written, because a double would round integers above 2^53.
Value Value::number(QString text)
{
    Value v(Type::Number);
    v.m_text = std::move(text);
    return v;
}

Value Value::string(QString text)
{
    Value v(Type::String);
    v.m_text = std::move(text);
    return v;
}

Value Value::array(std::vector<Value> items)
{
    Value v(Type::Array);
    v.m_items = std::move(items);
    return v;
}

// Sorts the members by key, which the binary search in member() depends on. The sort must be
// stable so that equal keys keep their written order: b=1, a=2, b=3 becomes a=2, b=3.
Value Value::object(std::vector<Member> members)
{
    Value v(Type::Object);
    std::stable_sort(members.begin(), members.end(),
                     [](const Member& a, const Member& b) { return a.first < b.first; });
    // Of equal keys the last one written stays.
    std::vector<Member> unique;
    unique.reserve(members.size());
    for (Member& m : members) {
        if (!unique.empty() && unique.back().first == m.first)
            unique.back() = std::move(m);
        else
            unique.push_back(std::move(m));
    }
    v.m_members = std::move(unique);
    return v;
}

// The reference points into this value, or to one shared undefined value when the key is absent,
// so callers can test the result without a null check. The comparison must order keys as object()
// sorted them.
const Value& Value::member(QLatin1StringView key) const
{
    static const Value undefined;
    const auto it =
        std::lower_bound(m_members.begin(), m_members.end(), key,
                         [](const Member& m, QLatin1StringView k) { return m.first.compare(k) < 0; });
    if (it == m_members.end() || it->first != key)
        return undefined;
    return it->second;
}

namespace {

// Each reading method starts at the cursor and moves it past what it read. After a false result
// the cursor and the output may be half changed, so the failure must be passed up and the whole
// parse dropped. The text is only viewed, so it must outlive the parser.
class Parser final
{
public:
    explicit Parser(QStringView text) : m_s(text) {}

    // Exactly one value may be present, with white space around it: "1 2" fails on the leftover
    // "2".
    std::optional<Value> document()
    {
        Value v;
        skipSpace();
        if (!value(v, 0))
            return std::nullopt;
        skipSpace();
        if (m_i != m_s.size())
            return std::nullopt;
        return v;
    }

private:
    bool atEnd() const { return m_i >= m_s.size(); }
    // The end reads as 0, which matches no JSON token, so most callers need no end check of their
    // own.
    char16_t peek() const { return atEnd() ? 0 : m_s.at(m_i).unicode(); }

    void skipSpace()
    {
        while (!atEnd()) {
            const char16_t c = peek();
            if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
                return;
            ++m_i;
        }
    }

    // Looks only at the word itself. For "truex" it succeeds, and the leftover "x" fails in the
    // caller.
    bool literal(QLatin1StringView word)
    {
        if (m_s.size() - m_i < word.size() || m_s.mid(m_i, word.size()) != word)
            return false;
        m_i += word.size();
        return true;
    }

    // The depth is the number of containers already open: in "[[1]]" the inner array gets 2. Going
    // beyond maxDepth fails, which bounds the recursion and so the stack used.
    bool value(Value& out, int depth)
    {
        switch (peek()) {
        case u'{':
            return object(out, depth + 1);
        case u'[':
            return array(out, depth + 1);
        case u'"': {
            QString text;
            if (!string(text))
                return false;
            out = Value::string(std::move(text));
            return true;
        }
        case u't':
            // The output is set before the word is checked, which is harmless because a false
            // result discards it.
            out = Value::boolean(true);
            return literal(QLatin1StringView("true"));
        case u'f':
            out = Value::boolean(false);
            return literal(QLatin1StringView("false"));
        case u'n':
            out = Value::null();
            return literal(QLatin1StringView("null"));
        default:
            // End of text and stray characters also land here, and number() refuses them for want
            // of a digit.
            return number(out);
        }
    }

    static bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

    bool digits()
    {
        const qsizetype start = m_i;
        while (isDigit(peek()))
            ++m_i;
        return m_i > start;
    }

    bool number(Value& out)
    {
        const qsizetype start = m_i;
        if (peek() == u'-')
            ++m_i;
        // A leading zero ends the integer part, so "012" is read as 0 and the remaining "12" makes
        // the caller fail.
        if (peek() == u'0')
            ++m_i;
        else if (!digits())
            return false;
        if (peek() == u'.') {
            ++m_i;
            if (!digits())
                return false;
        }
        if (peek() == u'e' || peek() == u'E') {
            ++m_i;
            if (peek() == u'+' || peek() == u'-')
                ++m_i;
            if (!digits())
                return false;
        }
        out = Value::number(m_s.mid(start, m_i - start).toString());
        return true;
    }

    static int hexDigit(char16_t c)
    {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    }

    // Expects the cursor on the opening quote and appends the unescaped text to the output.
    bool string(QString& out)
    {
        ++m_i; // the opening quote
        for (;;) {
            // A run of plain characters at once.
            const qsizetype start = m_i;
            // Tests atEnd() because a 0 from peek() could equally be a NUL character in the text.
            while (!atEnd()) {
                const char16_t c = peek();
                if (c == u'"' || c == u'\\' || c < 0x20)
                    break;
                ++m_i;
            }
            out += m_s.mid(start, m_i - start);
            if (atEnd())
                return false;
            const char16_t c = peek();
            ++m_i;
            if (c == u'"')
                return true;
            if (c != u'\\')
                return false; // a control character inside a string
            if (atEnd())
                return false;
            const char16_t e = peek();
            ++m_i;
            switch (e) {
            case u'"':
                out += u'"';
                break;
            case u'\\':
                out += u'\\';
                break;
            case u'/':
                out += u'/';
                break;
            case u'b':
                out += u'\b';
                break;
            case u'f':
                out += u'\f';
                break;
            case u'n':
                out += u'\n';
                break;
            case u'r':
                out += u'\r';
                break;
            case u't':
                out += u'\t';
                break;
            case u'u': {
                // The four digits are read by index below, so they must be known to exist.
                if (m_s.size() - m_i < 4)
                    return false;
                char16_t unit = 0;
                for (int k = 0; k < 4; ++k) {
                    const int h = hexDigit(m_s.at(m_i + k).unicode());
                    if (h < 0)
                        return false;
                    // For 0416 the unit grows 0, 4, 65, 1046, which is 0x416.
                    unit = char16_t(unit * 16 + h);
                }
                m_i += 4;
                // A surrogate pair arrives as two escapes, and its halves join simply by standing
                // side by side in the UTF-16 string. A lone half is kept as it is.
                out += QChar(unit);
                break;
            }
            default:
                return false;
            }
        }
    }

    bool array(Value& out, int depth)
    {
        if (depth > maxDepth)
            return false;
        ++m_i;
        std::vector<Value> items;
        skipSpace();
        if (peek() == u']') {
            ++m_i;
            out = Value::array(std::move(items));
            return true;
        }
        for (;;) {
            skipSpace();
            Value item;
            if (!value(item, depth))
                return false;
            items.push_back(std::move(item));
            skipSpace();
            const char16_t c = peek();
            // At the end of the text this steps one past it, but the 0 just read matches neither
            // bracket nor comma, so the parse fails at once.
            ++m_i;
            if (c == u']')
                break;
            if (c != u',')
                return false;
        }
        out = Value::array(std::move(items));
        return true;
    }

    bool object(Value& out, int depth)
    {
        if (depth > maxDepth)
            return false;
        ++m_i;
        std::vector<Value::Member> members;
        skipSpace();
        if (peek() == u'}') {
            ++m_i;
            out = Value::object(std::move(members));
            return true;
        }
        for (;;) {
            skipSpace();
            // This also refuses a trailing comma, since a key must follow each one.
            if (peek() != u'"')
                return false;
            QString key;
            if (!string(key))
                return false;
            skipSpace();
            if (peek() != u':')
                return false;
            ++m_i;
            skipSpace();
            Value item;
            if (!value(item, depth))
                return false;
            members.emplace_back(std::move(key), std::move(item));
            skipSpace();
            const char16_t c = peek();
            ++m_i;
            if (c == u'}')
                break;
            if (c != u',')
                return false;
        }
        out = Value::object(std::move(members));
        return true;
    }

    QStringView m_s;
    qsizetype m_i = 0;
};

// A plain integer ("-12", "0") read digit by digit; none for other forms.
struct PlainInteger
{
    bool negative = false;
    quint64 magnitude = 0;
    bool overflow = false; // more than 64 bits
};

// No value means another number form, which callers then try as a double. Overflow is reported
// separately so that a too large plain integer is refused instead of being rounded.
std::optional<PlainInteger> plainInteger(const QString& text)
{
    PlainInteger out;
    qsizetype i = 0;
    out.negative = text.startsWith(u'-');
    if (out.negative)
        ++i;
    if (i == text.size())
        return std::nullopt;
    constexpr quint64 limit = std::numeric_limits<quint64>::max();
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const quint64 digit = c - u'0';
        // Tests before multiplying, as the product could wrap. With 1844674407370955161 read so
        // far, a 5 still fits and a 6 does not.
        if (out.magnitude > (limit - digit) / 10)
            out.overflow = true;
        else if (!out.overflow)
            out.magnitude = out.magnitude * 10 + digit;
    }
    return out;
}

// A whole number in another form ("1e3", "2.50e1", "-0.0"), through a double.
std::optional<double> wholeDouble(const QString& text)
{
    bool ok = false;
    const double d = text.toDouble(&ok);
    // "2.50e1" passes as 25 and "1.5" fails. Above 2^53 these forms may be rounded, unlike plain
    // integers.
    if (!ok || !std::isfinite(d) || std::trunc(d) != d)
        return std::nullopt;
    return d;
}

} // namespace

std::optional<Value> parseText(const QByteArray& text)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs on assignment to the QString, so the error check must come after it.
    const QString decoded = utf8.decode(text);
    if (utf8.hasError())
        return std::nullopt;
    return Parser(decoded).document();
}

std::optional<qint64> toInt64(const QString& numberText)
{
    constexpr quint64 maxPositive = quint64(std::numeric_limits<qint64>::max());
    if (const auto plain = plainInteger(numberText)) {
        // The negative side reaches one further: -9223372036854775808 fits, while the same digits
        // without the sign do not.
        if (plain->overflow || plain->magnitude > maxPositive + (plain->negative ? 1 : 0))
            return std::nullopt;
        if (!plain->negative)
            return qint64(plain->magnitude);
        // The minimum is returned directly because its magnitude has no positive qint64 to negate.
        return plain->magnitude == maxPositive + 1 ? std::numeric_limits<qint64>::min()
                                                   : -qint64(plain->magnitude);
    }
    const std::optional<double> d = wholeDouble(numberText);
    // The upper bound is exclusive: 2^63 is exact as a double but one above the largest qint64,
    // and casting an out-of-range double is undefined.
    if (!d || *d < -9223372036854775808.0 || *d >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(*d);
}

// Negative zero is accepted as 0, both as "-0" and as "-0.0"; other negative numbers fail.
std::optional<quint64> toUInt64(const QString& numberText)
{
    if (const auto plain = plainInteger(numberText)) {
        if (plain->overflow || (plain->negative && plain->magnitude != 0))
            return std::nullopt;
        return plain->magnitude;
    }
    const std::optional<double> d = wholeDouble(numberText);
    if (!d || *d < 0 || *d >= 18446744073709551616.0)
        return std::nullopt;
    return quint64(*d);
}

// Escapes in UTF-16 first and converts to UTF-8 once at the end. Text outside ASCII is written as
// it is, apart from lone surrogates.
void appendQuoted(QByteArray& out, const QString& text)
{
    static const char hex[] = "0123456789abcdef";
    QString escaped;
    escaped.reserve(text.size() + 2);
    const auto unit = [&](char16_t c) {
        escaped += QLatin1StringView("\\u");
        // Takes four bits at a time from the top, so 0x1f gives the digits 001f.
        for (int shift = 12; shift >= 0; shift -= 4)
            escaped += QLatin1Char(hex[(c >> shift) & 0xf]);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case u'"':
            escaped += QLatin1StringView("\\\"");
            continue;
        case u'\\':
            escaped += QLatin1StringView("\\\\");
            continue;
        case u'\b':
            escaped += QLatin1StringView("\\b");
            continue;
        case u'\f':
            escaped += QLatin1StringView("\\f");
            continue;
        case u'\n':
            escaped += QLatin1StringView("\\n");
            continue;
        case u'\r':
            escaped += QLatin1StringView("\\r");
            continue;
        case u'\t':
            escaped += QLatin1StringView("\\t");
            continue;
        default:
            break;
        }
        if (c.unicode() < 0x20) {
            unit(c.unicode());
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            escaped += c;
            // Consumes the second half too; otherwise the next round would take it for a lone
            // surrogate and escape it.
            escaped += text.at(++i);
        } else if (c.isSurrogate()) {
            unit(c.unicode()); // a lone half of a pair has no UTF-8 form
        } else {
            escaped += c;
        }
    }
    out += '"';
    out += escaped.toUtf8();
    out += '"';
}

} // namespace json
