/*
 * Reduces a reply to its length and two seeded hashes, and splits a one-member object into the
 * byte ranges of its array's elements without decoding them. arrayElements drives one Scan over
 * the reply; its steps share a position that only moves forward, so they must run in the order the
 * text is laid out. The first mismatch ends the split with no result.
 */
#include "replydigest.h"

#include <QHashFunctions>
#include <QRandomGenerator>

ReplyDigest replyDigest(QByteArrayView reply)
{
    // Function-local statics are initialized once, even with several threads calling, so digests
    // compare equal only within one run and mean nothing when stored.
    static const size_t firstSeed = size_t(QRandomGenerator::system()->generate64());
    static const size_t secondSeed = size_t(QRandomGenerator::system()->generate64());
    return ReplyDigest{reply.size(), qHashBits(reply.data(), size_t(reply.size()), firstSeed),
                       qHashBits(reply.data(), size_t(reply.size()), secondSeed)};
}

size_t qHash(const ReplyDigest& digest, size_t seed) noexcept
{
    return qHashMulti(seed, digest.size, digest.first, digest.second);
}

namespace {

// A cursor over bytes it doesn't own. A failed take() has skipped white space at most, so another
// character can be tried at the same place; a failed string() or value() may have run far ahead,
// and the scan is then given up.
class Scan
{
public:
    explicit Scan(QByteArrayView text) : m_text(text) {}

    qsizetype at() const { return m_at; }
    bool done() const { return m_at >= m_text.size(); }
    void space()
    {
        while (!done() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++m_at;
    }
    // Needs done() to be false, since there is no character at the end.
    char peek() const { return m_text.at(m_at); }
    bool take(char c)
    {
        space();
        if (done() || peek() != c)
            return false;
        ++m_at;
        return true;
    }
    // A string from its opening quote, escapes skipped over.
    bool string()
    {
        if (done() || peek() != '"')
            return false;
        for (++m_at; !done(); ++m_at) {
            const char c = peek();
            // Together with the loop's own increment this passes the escaped character, so \"
            // doesn't close the string. A backslash as the last byte leaves m_at one past the
            // size, which done() still counts as the end.
            if (c == '\\')
                ++m_at;
            else if (c == '"') {
                ++m_at;
                return true;
            }
        }
        return false;
    }
    // One value: its end is where its brackets close at its own depth, outside strings.
    bool value()
    {
        space();
        if (done())
            return false;
        if (peek() == '"')
            return string();
        if (peek() != '{' && peek() != '[') {
            // A number, true, false or null: up to the next separator.
            const qsizetype from = m_at;
            while (!done() && peek() != ',' && peek() != ']' && peek() != '}' && peek() != ' ' &&
                   peek() != '\n' && peek() != '\r' && peek() != '\t')
                ++m_at;
            // Nothing was read when a separator comes at once, so the missing element in [1,] is
            // refused.
            return m_at > from;
        }
        int depth = 0;
        while (!done()) {
            const char c = peek();
            if (c == '"') {
                if (!string())
                    return false;
                continue;
            }
            // Both kinds of bracket share one depth: [{"a":1}] goes 1, 2, 1, 0 and ends at the
            // last bracket.
            ++m_at;
            if (c == '{' || c == '[')
                ++depth;
            else if (c == '}' || c == ']') {
                if (--depth == 0)
                    return true;
            }
        }
        return false;
    }

private:
    QByteArrayView m_text;
    qsizetype m_at = 0;
};

} // namespace

std::optional<QList<QByteArrayView>> arrayElements(QByteArrayView reply, QByteArrayView name)
{
    Scan scan(reply);
    if (!scan.take('{'))
        return std::nullopt;
    scan.space();
    const qsizetype nameAt = scan.at();
    // Compared as written, quotes included, so a key spelled with escapes doesn't match even where
    // it would decode to the same name.
    if (!scan.string() ||
        reply.sliced(nameAt, scan.at() - nameAt) != QByteArray('"' + name.toByteArray() + '"'))
        return std::nullopt;
    if (!scan.take(':') || !scan.take('['))
        return std::nullopt;
    QList<QByteArrayView> out;
    // An empty array gives an empty list, which is distinct from none.
    if (!scan.take(']')) {
        for (;;) {
            scan.space();
            const qsizetype from = scan.at();
            if (!scan.value())
                return std::nullopt;
            // The views point into the reply's own bytes, which must outlive the list.
            out.append(reply.sliced(from, scan.at() - from));
            if (scan.take(']'))
                break;
            if (!scan.take(','))
                return std::nullopt;
        }
    }
    if (!scan.take('}'))
        return std::nullopt;
    scan.space();
    if (!scan.done())
        return std::nullopt;
    return out;
}
