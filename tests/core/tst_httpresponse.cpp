// The reader of one HTTP/1.1 response: whole responses, the same bytes in any pieces, its
// limits, and floods that must cost no more than their bytes; each also read from a
// device, which takes the body straight from it.

#include "common/testmain.h"
#include "http/httpresponse.h"

#include <QBuffer>
#include <QTest>

#include <cstring>

using State = HttpResponseParser::State;
// Needed for State to travel through QVariant, as it does in addColumn<State>() and QFETCH. The
// macro specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(HttpResponseParser::State)

namespace {

// A snapshot of what the reader reports, so that two ways of handing over the same bytes can be
// compared in one step. It is filled by position in read() and readFrom(), so a change in the
// order of its fields has to be made there too.
struct Parsed
{
    State state = State::reading;
    int status = 0;
    QByteArray body;
    bool keepAlive = false;
    // What came after the end of the response, in the order it came.
    QByteArray extra;

    // Compares all fields; one added later joins the comparison by itself.
    bool operator==(const Parsed&) const = default;

    // Percent-encodes the bytes so that CR, LF and the like stay visible in a failure message on
    // one line.
    QByteArray describe() const
    {
        // Indexed by the number of the enumerator, so the order here has to follow that of State.
        static const char* const names[] = {"reading", "complete", "failed"};
        return QByteArray(names[int(state)]) + ' ' + QByteArray::number(status) +
               " body=" + body.toPercentEncoding() + " keepAlive=" + (keepAlive ? "yes" : "no") +
               " extra=" + extra.toPercentEncoding();
    }
};

// Feeds `bytes` cut at `cuts` (ascending offsets), then tells of the close if asked.
Parsed read(HttpResponseParser& parser, QByteArrayView bytes, const QList<qsizetype>& cuts, bool close)
{
    // The parser is the caller's, who can still ask it for headers or tooLong() after this
    // returns. Offsets must not fall back or pass the end, as sliced() requires. Two equal
    // offsets, or a cut at 0, feed an empty piece.
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        parser.feed(bytes.sliced(from, cut - from));
        from = cut;
    }
    // The rest after the last cut: the whole response when there are no cuts, and an empty piece
    // when the last cut is at the end.
    parser.feed(bytes.sliced(from));
    if (close)
        parser.closed();
    return {parser.state(), parser.status(), parser.body(), parser.keepAlive(), parser.extra()};
}

Parsed read(QByteArrayView bytes, bool bodyless, const QList<qsizetype>& cuts, bool close)
{
    // For callers who need just the snapshot; the parser starts fresh and goes away with the call.
    HttpResponseParser parser(bodyless);
    return read(parser, bytes, cuts, close);
}

// A device holding `bytes`, as a connection's buffer holds what has come.
struct Arrived
{
    QByteArray bytes;
    // Points at the member above, which therefore has to be declared first and must stay in place
    // as long as the device is read. QBuffer cannot be copied, so neither can this struct.
    QBuffer device{&bytes};
    explicit Arrived(QByteArray b) : bytes(std::move(b)) { device.open(QIODevice::ReadOnly); }
};

// A response of `head`, `fill` bytes 'x' and `tail`, handed out as it is read and never
// held whole: a body at the largest limit is built once, in the parser.
class Filled final : public QIODevice
{
public:
    Filled(QByteArray head, qsizetype fill, QByteArray tail)
        : m_head(std::move(head)), m_fill(fill), m_tail(std::move(tail))
    {
        // Unbuffered keeps QIODevice from reading ahead in blocks of its own, so that m_at follows
        // what the reader really asked for. The limits test depends on that when it counts what
        // was taken.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 total() const { return m_head.size() + m_fill + m_tail.size(); }
    // Like a socket: what has been read is gone, and there is no seeking back.
    bool isSequential() const override { return true; }
    // The base class adds the bytes it holds itself, such as those peeked at: m_at has already
    // passed them, yet they are still to be read.
    qint64 bytesAvailable() const override { return total() - m_at + QIODevice::bytesAvailable(); }
    // The next `most` bytes, fewer at the end.
    QByteArray next(qint64 most)
    {
        // Left uninitialised because read() fills it at once. At the end of the response the size
        // is 0 and the result is empty, which also keeps a huge `most` from allocating more than
        // is left.
        QByteArray out(std::min(most, total() - m_at), Qt::Uninitialized);
        // This is QIODevice's read(), which ends up in readData() below, not the free function of
        // that name above.
        out.resize(read(out.data(), out.size()));
        return out;
    }

protected:
    // Serves the three parts as if they lay one after another. Each turn of the loop copies from
    // the part that m_at is in, up to its end or the end of the request, so one read may cross a
    // border: with a head of 20 bytes, a read of 50 from offset 10 takes 10 bytes of head, then 40
    // of fill. At the end it returns 0.
    qint64 readData(char* into, qint64 most) override
    {
        // The offset at which the tail begins.
        const qint64 fillEnd = m_head.size() + m_fill;
        qint64 done = 0;
        while (done < most && m_at < total()) {
            qint64 n = 0;
            if (m_at < m_head.size()) {
                n = std::min(most - done, m_head.size() - m_at);
                std::memcpy(into + done, m_head.constData() + m_at, size_t(n));
            } else if (m_at < fillEnd) {
                n = std::min(most - done, fillEnd - m_at);
                std::memset(into + done, 'x', size_t(n));
            } else {
                n = std::min(most - done, total() - m_at);
                // m_at counts from the start of the response, so the start of the tail is taken
                // off to get the offset within it.
                std::memcpy(into + done, m_tail.constData() + (m_at - fillEnd), size_t(n));
            }
            done += n;
            m_at += n;
        }
        return done;
    }
    // QIODevice leaves this pure virtual; -1 refuses the write.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_head;
    qsizetype m_fill;
    QByteArray m_tail;
    // Offset of the next byte to hand out, counted over head, fill and tail together; it runs from
    // 0 to total().
    qint64 m_at = 0;
};

// The body is `fill` bytes 'x', compared without making another one.
bool isFill(const QByteArray& body, qsizetype fill)
{
    // Both halves are needed: the size alone would let other bytes pass, and the count alone would
    // let a longer body with something else in it pass.
    return body.size() == fill && body.count('x') == fill;
}

// The same as read(), the bytes of each piece taken from a device at most `perRead` at a
// time. What the reader leaves in the devices counts as its extra.
Parsed readFrom(QByteArrayView bytes, bool bodyless, const QList<qsizetype>& cuts, qint64 perRead, bool close)
{
    HttpResponseParser parser(bodyless);
    QByteArray left;
    qsizetype from = 0;
    QList<qsizetype> ends = cuts;
    // The end of the bytes becomes one more cut, so that the last piece goes through the same loop
    // as the others.
    ends.append(bytes.size());
    for (const qsizetype cut : ends) {
        // A fresh device for each piece, so the reader meets an empty device at the cut, as it
        // would on a connection where the rest has not come yet.
        Arrived piece(bytes.sliced(from, cut - from).toByteArray());
        from = cut;
        while (piece.device.bytesAvailable() > 0) {
            const qint64 got = parser.feedFrom(piece.device, perRead);
            // The reader takes nothing more, as after a complete response. Without leaving the
            // loop here it would never end, since the bytes stay available.
            if (got == 0)
                break;
            // Reported as a result of its own, with a status that no row uses and a text in place
            // of the body, so that it can be told apart in the message.
            if (got > perRead)
                return {State::failed, -2, "read past its bound", false, {}};
        }
        // Collected over all pieces, since a response may be complete before the last one and the
        // later pieces then stay whole in their devices.
        left += piece.device.readAll();
    }
    if (close)
        parser.closed();
    // Bytes the reader took came before those it left, hence the order. For "ok" followed by
    // "HTTP/1.1 200" the sum is "HTTP/1.1 200" wherever the reader stopped, so it can be compared
    // with the extra of a fed parser.
    return {parser.state(), parser.status(), parser.body(), parser.keepAlive(), parser.extra() + left};
}

} // namespace

// QTest runs a slot once for each row of the table filled by the slot of the same name with _data;
// the last test has no table and runs once. Q_OBJECT in a .cpp is why the moc output is included
// at the end.
class TestHttpResponse : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void responses_data();
    void responses();
    void limits_data();
    void limits();
    void floods_data();
    void floods();
    void lengthOverCapLeftUnread();
};

void TestHttpResponse::responses_data()
{
    // The rows below stream their values in the order of these columns, and each value must have
    // exactly the type of its column.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("bodyless");
    QTest::addColumn<bool>("close");
    QTest::addColumn<State>("state");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("keepAlive");
    QTest::addColumn<QByteArray>("headerName"); // empty: no header checked
    QTest::addColumn<QByteArray>("headerValue");
    QTest::addColumn<QByteArray>("extra");

    const auto ok = State::complete;
    const auto failed = State::failed;
    const auto reading = State::reading;
    // A QByteArray and not "", because QTest turns a streamed literal into a QString, which would
    // not fit the column. That is also why the literals in the rows are wrapped.
    const QByteArray none;

    // The body holds a line end, so its end can be told just by the length: the 11 bytes count the
    // CR and LF.
    QTest::newRow("sized body") << QByteArray(
                                       "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                                       "11\r\n\r\n{\"a\":\"b\r\n\"}")
                                << false << false << ok << 200 << QByteArray("{\"a\":\"b\r\n\"}") << true
                                << QByteArray("content-type") << QByteArray("application/json") << none;
    // Complete at the blank line, with no body byte to wait for.
    QTest::newRow("zero length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n") << false
                                 << false << ok << 200 << none << true << none << none << none;
    // Names are matched in any case and values are trimmed, so "  a " and "b" become "a, b", in
    // the order of the lines.
    QTest::newRow("mixed-case name, repeated header joined")
        << QByteArray("HTTP/1.1 404 Not Found\r\nX-Tag:  a \r\nContent-Length: 1\r\nx-TAG: b\r\n\r\n!")
        << false << false << ok << 404 << QByteArray("!") << true << QByteArray("x-tag") << QByteArray("a, b")
        << none;
    QTest::newRow("status line without reason")
        << QByteArray("HTTP/1.1 503\r\nContent-Length: 2\r\n\r\nno") << false << false << ok << 503
        << QByteArray("no") << true << none << none << none;
    QTest::newRow("bare line feeds") << QByteArray("HTTP/1.1 200 OK\nContent-Length: 2\n\nok") << false
                                     << false << ok << 200 << QByteArray("ok") << true << none << none
                                     << none;
    // Sizes are hexadecimal: "a" is 10 bytes, namely ", world", a CR LF and "!". That line end
    // belongs to the body, while those after a chunk do not. The trailer does not reach the body
    // either.
    QTest::newRow("chunked, extensions and trailers")
        << QByteArray(
               "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;name=value\r\nhello\r\na ; x\r\n, "
               "world\r\n!\r\n0\r\nX-Check: 1\r\n\r\n")
        << false << false << ok << 200 << QByteArray("hello, world\r\n!") << true
        << QByteArray("transfer-encoding") << QByteArray("chunked") << none;
    // Chunked counts when it stands last in the list, in any case. The length of 1 is ignored, or
    // the body would be cut after "o"-sized data from the framing.
    QTest::newRow("chunked wins over a length")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1\r\nTransfer-Encoding: gzip, "
                      "Chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n")
        << false << false << ok << 200 << QByteArray("ok") << true << none << none << none;
    // With neither a length nor chunks the close is the end, so the response stays in reading
    // although its body can already be seen, and the connection cannot be kept.
    QTest::newRow("close-delimited, before the close")
        << QByteArray("HTTP/1.1 200 OK\r\n\r\nsome") << false << false << reading << 200 << QByteArray("some")
        << false << none << none << none;
    // A blank line inside the body ends nothing; the close does, and it makes the response
    // complete where it would fail a sized one cut short.
    QTest::newRow("close-delimited, closed")
        << QByteArray("HTTP/1.1 200 OK\r\n\r\nsome\r\n\r\nmore") << false << true << ok << 200
        << QByteArray("some\r\n\r\nmore") << false << none << none << none;
    // The length of 2 does not count beside a transfer coding: all three bytes are body.
    QTest::newRow("other transfer coding reads until the close")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nContent-Length: 2\r\n\r\nabc") << false
        << true << ok << 200 << QByteArray("abc") << false << none << none << none;
    // The interim answer has no body in spite of its length, and its headers are dropped:
    // content-length gives "2", not "9, 2".
    QTest::newRow("100 Continue, then 200")
        << QByteArray("HTTP/1.1 100 Continue\r\nContent-Length: 9\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: "
                      "2\r\n\r\nok")
        << false << false << ok << 200 << QByteArray("ok") << true << QByteArray("content-length")
        << QByteArray("2") << none;
    QTest::newRow("two interim answers")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early\r\nLink: x\r\n\r\n"
                      "HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n")
        << false << false << ok << 201 << none << true << none << none << none;
    // No length is given, yet this must not be read until the close: the status alone says that
    // nothing follows.
    QTest::newRow("204 has no body") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << false << false << ok
                                     << 204 << none << true << none << none << none;
    QTest::newRow("304 ignores its length")
        << QByteArray("HTTP/1.1 304 Not Modified\r\nContent-Length: 10\r\n\r\n") << false << false << ok
        << 304 << none << true << none << none << none;
    // The same head without `bodyless` would wait for 10 bytes. The caller has to tell the reader,
    // since nothing in the response shows that it answers a HEAD.
    QTest::newRow("answer to HEAD ignores its length")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n") << true << false << ok << 200 << none
        << true << none << none << none;
    QTest::newRow("HTTP/1.0 closes") << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok") << false
                                     << false << ok << 200 << QByteArray("ok") << false << none << none
                                     << none;
    QTest::newRow("HTTP/1.0 with keep-alive")
        << QByteArray("HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 2\r\n\r\nok") << false
        << false << ok << 200 << QByteArray("ok") << true << none << none << none;
    // "Close" is found as one item of a list and in any case, not by comparing the whole value.
    QTest::newRow("Connection: close")
        << QByteArray("HTTP/1.1 200 OK\r\nConnection: upgrade, Close\r\nContent-Length: "
                      "2\r\n\r\nok")
        << false << false << ok << 200 << QByteArray("ok") << false << none << none << none;
    // A close after the end does not undo the response, but the connection is gone, so keepAlive
    // turns false.
    QTest::newRow("complete, then closed")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok") << false << true << ok << 200
        << QByteArray("ok") << false << none << none << none;
    // Repeating the same length is accepted as that length; header() still gives the joined value.
    QTest::newRow("equal lengths on two lines")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\nabc") << false
        << false << ok << 200 << QByteArray("abc") << true << QByteArray("content-length")
        << QByteArray("3, 3") << none;
    QTest::newRow("equal lengths on one line")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 3, 3\r\n\r\nabc") << false << false << ok << 200
        << QByteArray("abc") << true << none << none << none;
    QTest::newRow("bytes after a sized body kept")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokHTTP/1.1 200") << false << false << ok
        << 200 << QByteArray("ok") << true << none << none << QByteArray("HTTP/1.1 200");
    // The blank line after "0" ends the response. The next CR LF is no longer part of it and stays
    // in the extra.
    QTest::newRow("bytes after the last chunk kept")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nx\r\n0\r\n\r\n\r\nrest")
        << false << false << ok << 200 << QByteArray("x") << true << none << none << QByteArray("\r\nrest");
    QTest::newRow("bytes after a 204 kept")
        << QByteArray("HTTP/1.1 204 No Content\r\n\r\nHTTP/1.1") << false << false << ok << 204 << none
        << true << none << none << QByteArray("HTTP/1.1");

    // Failed rows: only the state is checked.
    const auto failing = [&](const char* name, const QByteArray& bytes, bool close) {
        // The body and keepAlive given here are fillers that responses() skips for this state; -1
        // and "?" switch off the other two checks.
        QTest::newRow(name) << bytes << false << close << failed << -1 << QByteArray() << false << none
                            << none << QByteArray("?");
    };
    // Malformed: each fails, whatever follows.
    const auto bad = [&](const char* name, const QByteArray& bytes) { failing(name, bytes, false); };
    // Either length would give a different end of the body, so neither is chosen.
    bad("differing lengths", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd");
    bad("differing lengths on one line", "HTTP/1.1 200 OK\r\nContent-Length: 3, 4\r\n\r\nabcd");
    bad("empty length", "HTTP/1.1 200 OK\r\nContent-Length:\r\n\r\n");
    bad("negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n");
    bad("length not a number", "HTTP/1.1 200 OK\r\nContent-Length: 2x\r\n\r\nok");
    bad("status not three digits", "HTTP/1.1 20 OK\r\nContent-Length: 0\r\n\r\n");
    bad("status with a letter", "HTTP/1.1 2O0 OK\r\nContent-Length: 0\r\n\r\n");
    bad("status of four digits", "HTTP/1.1 2000 OK\r\nContent-Length: 0\r\n\r\n");
    // Three digits, so the form is right and just the range is wrong.
    bad("status below 100", "HTTP/1.1 099 Odd\r\nContent-Length: 0\r\n\r\n");
    bad("other protocol", "HTTP/2.0 200 OK\r\nContent-Length: 0\r\n\r\n");
    bad("not HTTP", "SSH-2.0-x 200 OK\r\n\r\n");
    bad("lower-case protocol", "http/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    bad("header without colon", "HTTP/1.1 200 OK\r\nContent-Length 0\r\n\r\n");
    bad("header with empty name", "HTTP/1.1 200 OK\r\n: x\r\nContent-Length: 0\r\n\r\n");
    bad("space before the colon", "HTTP/1.1 200 OK\r\nContent-Length : 0\r\n\r\n");
    bad("space inside the name", "HTTP/1.1 200 OK\r\nContent Length: 0\r\n\r\n");
    // The second line starts with a space and would continue the value of X-A; it is refused, not
    // joined.
    bad("folded header line", "HTTP/1.1 200 OK\r\nX-A: 1\r\n  2\r\nContent-Length: 0\r\n\r\n");
    // An interim head is checked as strictly as the final one, although its headers are dropped.
    bad("bad header in an interim answer",
        "HTTP/1.1 100 Continue\r\nbad\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    bad("chunk size not hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n");
    // An empty size is an error and must not be taken for 0, which would end the body.
    bad("empty chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n\r\nok\r\n0\r\n\r\n");
    // strtol() and its like accept a sign, and 0x in base 16. These three rows demand that
    // hexadecimal digits alone are taken.
    bad("negative chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-2\r\nok\r\n0\r\n\r\n");
    bad("chunk size with plus", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n+2\r\nok\r\n0\r\n\r\n");
    bad("chunk size with 0x", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0x2\r\nok\r\n0\r\n\r\n");
    // After the 2 bytes "ok" a line end has to come, and "ay" stands there.
    bad("chunk longer than its size",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nokay\r\n0\r\n\r\n");

    // Cut short: still reading until the close, failed after it.
    const auto cut = [&](const char* name, const QByteArray& bytes) { failing(name, bytes, true); };
    cut("nothing at all, closed", "");
    // "20" may still become "200", so a line is not judged before its end has come.
    cut("cut in the status line, closed", "HTTP/1.1 20");
    cut("cut in the headers, closed", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n");
    // An interim answer is not the response, so at the close there is still none.
    cut("cut after an interim answer, closed", "HTTP/1.1 100 Continue\r\n\r\n");
    cut("cut in a sized body, closed", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhel");
    cut("cut in a chunk, closed", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel");
    // The chunk itself is whole; what is missing is the one of size 0, without which the body
    // could have gone on.
    cut("cut before the last chunk, closed",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n");
    // The last chunk has come, but the blank line that ends the trailers has not.
    cut("cut in the trailers, closed",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nX-A: 1\r\n");
    // The bytes of an earlier row without the close: the part of the body that has come can be
    // read while the response goes on.
    QTest::newRow("cut in a sized body, not closed yet")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhel") << false << false << reading << 200
        << QByteArray("hel") << true << none << none << none;
}

// A status of -1 or an extra of "?" in a row: not checked (a failed response).
void TestHttpResponse::responses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, bodyless);
    QFETCH(bool, close);
    QFETCH(State, state);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, keepAlive);
    QFETCH(QByteArray, headerName);
    QFETCH(QByteArray, headerValue);
    QFETCH(QByteArray, extra);

    // Kept here, and not inside read(), for the questions about tooLong() and headers below.
    HttpResponseParser parser(bodyless);
    const Parsed whole = read(parser, bytes, {}, close);
    QCOMPARE(whole.state, state);
    // Malformed is not too long.
    QVERIFY(!parser.tooLong());
    if (status >= 0)
        QCOMPARE(whole.status, status);
    if (state != State::failed) {
        QCOMPARE(whole.body, body);
        QCOMPARE(whole.keepAlive, keepAlive);
    }
    if (extra != "?")
        QCOMPARE(whole.extra, extra);
    if (!headerName.isEmpty()) {
        QVERIFY(parser.hasHeader(headerName));
        QCOMPARE(parser.header(headerName), headerValue);
    }

    // The same bytes in any pieces: one at a time, and in two at every position.
    QList<qsizetype> everyByte;
    // From 1 to size - 1, which gives one byte to each piece. With no bytes, or one, the list
    // stays empty.
    for (qsizetype i = 1; i < bytes.size(); ++i)
        everyByte.append(i);
    // Failed rows are compared in full here too: status, body and extra must not depend on the
    // cuts.
    const Parsed bytewise = read(bytes, bodyless, everyByte, close);
    QVERIFY2(bytewise == whole, bytewise.describe() + " one byte at a time, " + whole.describe() + " whole");
    // The cuts at 0 and at the end add an empty piece before or after the bytes, which must change
    // nothing. Each turn reads the whole response again, so the cost grows with the square of its
    // length: keep the rows short.
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        const Parsed halves = read(bytes, bodyless, {i}, close);
        QVERIFY2(halves == whole,
                 halves.describe() + " cut at " + QByteArray::number(i) + ", " + whole.describe() + " whole");
    }

    // From a device: in reads of any size, and as the bytes arrive in two parts.
    const auto sameFrom = [&](const Parsed& fromDevice, const QByteArray& how) {
        // For a failed response the state is enough: how much was taken from the device by then is
        // not compared.
        if (whole.state == State::failed)
            return fromDevice.state == State::failed;
        if (fromDevice == whole)
            return true;
        qWarning("%s %s, %s whole", fromDevice.describe().constData(), how.constData(),
                 whole.describe().constData());
        return false;
    };
    // The last size is larger than any row, so the device can be emptied in one read; the small
    // ones put read borders inside lines, line ends and chunks.
    for (const qint64 perRead : {qint64(1), qint64(3), qint64(7), qint64(1) << 20})
        QVERIFY(
            sameFrom(readFrom(bytes, bodyless, {}, perRead, close), "read " + QByteArray::number(perRead)));
    for (qsizetype i = 0; i <= bytes.size(); ++i)
        QVERIFY(sameFrom(readFrom(bytes, bodyless, {i}, 1 << 20, close),
                         "arrived cut at " + QByteArray::number(i)));
}

void TestHttpResponse::limits_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<qsizetype>("fill"); // this many 'x' follow the head
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<bool>("close");
    QTest::addColumn<State>("state");

    constexpr qsizetype headerLimit = HttpResponseParser::maxHeaderBytes;
    constexpr qsizetype bodyLimit = HttpResponseParser::maxBodyBytes;
    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    // The fill goes into the value of X-Fill, so the length of the section can be set to the byte.
    const QByteArray sizedHead = ok + "Content-Length: 0\r\nX-Fill: ";
    const QByteArray chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    const QByteArray end = "\r\n\r\n";
    const QByteArray hexLimit = QByteArray::number(bodyLimit, 16);

    // Head, fill and closing blank line add up to exactly the limit: the status line and the line
    // ends count as well.
    QTest::newRow("header section at the limit")
        << sizedHead << headerLimit - sizedHead.size() - end.size() << end << false << State::complete;
    QTest::newRow("header section one byte over")
        << sizedHead << headerLimit - sizedHead.size() - end.size() + 1 << end << false << State::failed;
    // No line end ever comes, so the reader has to give up by counting, not when it gets to look
    // at a finished line.
    QTest::newRow("header line that never ends")
        << ok + "X-Fill: " << headerLimit + 1 << QByteArray() << false << State::failed;
    QTest::newRow("status line that never ends")
        << QByteArray("HTTP/1.1 200 ") << headerLimit + 1 << QByteArray() << false << State::failed;
    // The trailers alone would fit: the head is 47 bytes, and "X-Fill: ", the fill and the end
    // make the limit less 35. With the head and the "0" line the sum is 15 bytes over.
    QTest::newRow("trailers count with the headers")
        << chunked + "0\r\nX-Fill: " << headerLimit - chunked.size() << end << false << State::failed;
    QTest::newRow("length at the body limit")
        << ok + "Content-Length: " + QByteArray::number(bodyLimit) + "\r\n\r\n"
        << bodyLimit << QByteArray() << false << State::complete;
    // No body follows: the announced length is enough to fail.
    QTest::newRow("length over the body limit")
        << ok + "Content-Length: " + QByteArray::number(bodyLimit + 1) + end << qsizetype(0) << QByteArray()
        << false << State::failed;
    QTest::newRow("chunk at the body limit")
        << chunked + hexLimit + "\r\n"
        << bodyLimit << QByteArray("\r\n0\r\n\r\n") << false << State::complete;
    QTest::newRow("chunk over the body limit") << chunked + QByteArray::number(bodyLimit + 1, 16) + "\r\n"
                                               << qsizetype(0) << QByteArray() << false << State::failed;
    // The first chunk fills the body exactly, so the one byte of the second is over. Checking each
    // size by itself would let it pass.
    QTest::newRow("chunks adding up over the body limit")
        << chunked + hexLimit + "\r\n"
        << bodyLimit << QByteArray("\r\n1\r\nx\r\n0\r\n\r\n") << false << State::failed;
    // Reaching the limit is not the end here; the close is still needed to make it complete.
    QTest::newRow("close-delimited at the body limit")
        << ok + "\r\n"
        << bodyLimit << QByteArray() << true << State::complete;
    QTest::newRow("close-delimited over the body limit")
        << ok + "\r\n"
        << bodyLimit + 1 << QByteArray() << true << State::failed;
}

void TestHttpResponse::limits()
{
    QFETCH(QByteArray, head);
    QFETCH(qsizetype, fill);
    QFETCH(QByteArray, tail);
    QFETCH(bool, close);
    QFETCH(State, state);
    constexpr qsizetype headerLimit = HttpResponseParser::maxHeaderBytes;
    constexpr qsizetype bodyLimit = HttpResponseParser::maxBodyBytes;

    // Whole (where that is small), and in pieces of an odd size so that no line or chunk
    // starts a piece. A body at the limit is crossed for real, never held twice.
    const qint64 total = Filled(head, fill, tail).total();
    // The odd size makes the borders drift against lines and chunks from piece to piece.
    QList<qint64> pieces{4099};
    if (total <= 1024 * 1024)
        pieces.prepend(total);
    for (const qint64 piece : pieces) {
        Filled source(head, fill, tail);
        HttpResponseParser parser;
        // This loop goes on after a failure, so it also checks that a failed reader stays failed
        // whatever it is fed.
        while (source.bytesAvailable() > 0)
            parser.feed(source.next(piece));
        if (close)
            parser.closed();
        QCOMPARE(parser.state(), state);
        // Every limit here is one of size.
        QCOMPARE(parser.tooLong(), state == State::failed);
        // A complete body is the fill, unless the fill went into a header.
        if (state == State::complete && !head.contains("X-Fill"))
            QVERIFY(isFill(parser.body(), fill));
    }

    // From a device, a slice at a time: the same outcome, and a response over a limit is
    // given up within the slice that showed it, the rest left unread.
    constexpr qint64 slice = 64 * 1024;
    HttpResponseParser parser;
    Filled arrived(head, fill, tail);
    qint64 taken = 0;
    // Stops as soon as the outcome is known, so `taken` tells how much the reader needed to reach
    // it.
    while (parser.state() == State::reading && arrived.bytesAvailable() > 0) {
        const qint64 got = parser.feedFrom(arrived, slice);
        // While the response is still being read and bytes are there, a call must make progress; a
        // 0 would keep this loop turning forever.
        QVERIFY(got > 0 && got <= slice);
        taken += got;
    }
    if (close)
        parser.closed();
    QCOMPARE(parser.state(), state);
    QCOMPARE(parser.tooLong(), state == State::failed);
    if (state == State::complete && !head.contains("X-Fill"))
        QVERIFY(isFill(parser.body(), fill));
    // The most a response can take before it fails: a full header section, a full body and the
    // slice that crossed the limit. A shorter response is bounded by its own size.
    if (state == State::failed)
        QVERIFY2(taken <= std::min<qint64>(total, headerLimit + bodyLimit + slice),
                 QByteArray::number(taken));
    // Holds for failed responses too: what is over the limit must not be kept.
    QVERIFY(parser.body().size() <= bodyLimit);
}

void TestHttpResponse::floods_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<qsizetype>("repeats"); // of the unit after the head
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<qsizetype>("maxBody");
    QTest::addColumn<qsizetype>("piece"); // bytes given at a time, as a connection hands them on
    QTest::addColumn<State>("state");
    QTest::addColumn<qsizetype>("bodySize");

    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    const QByteArray chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    const QByteArray last = "0\r\n\r\n";
    const QByteArray tiny = "1\r\nx\r\n";
    constexpr qsizetype slice = 64 * 1024;
    constexpr qsizetype small = 256 * 1024;
    constexpr qsizetype large = 1024 * 1024;

    // Each unit is 6 bytes for 1 byte of body, so 600,000 bytes come in, below the 1,048,576 of
    // the cap even with the framing counted.
    QTest::newRow("1-byte chunks within the cap") << chunked << tiny << qsizetype(100000) << last << large
                                                  << slice << State::complete << qsizetype(100000);
    // 100 KB of body in 600 KB of chunks: the framing counts.
    QTest::newRow("1-byte chunks whose framing passes the cap")
        << chunked << tiny << qsizetype(100000) << last << small << slice << State::failed << qsizetype(0);
    // Over 120,000 calls of one byte each, where looking again at what was held before would show
    // up in work().
    QTest::newRow("1-byte chunks a byte at a time") << chunked << tiny << qsizetype(20000) << last << large
                                                    << qsizetype(1) << State::complete << qsizetype(20000);
    // 1007 bytes for each byte of body: the body stays at 1000 bytes at most while the extensions
    // run to about a million.
    QTest::newRow("chunk extensions past the cap")
        << chunked << "1;" + QByteArray(1000, 'e') + "\r\nx\r\n"
        << qsizetype(1000) << last << small << slice << State::failed << qsizetype(0);
    // The length is refused with the head, in the first slice, although the bytes that follow
    // would be enough to fill it.
    QTest::newRow("sized body over its cap")
        << ok + "Content-Length: " + QByteArray::number(small + 1) + "\r\n\r\n"
        << QByteArray(1000, 'x') << qsizetype(300) << QByteArray() << small << slice << State::failed
        << qsizetype(0);
    // Nothing announces the size here. After four slices of 65,536 bytes, less 19 of head, the
    // body is at 262,125 and still within the cap of 262,144; the fifth crosses it.
    QTest::newRow("close-delimited body over its cap")
        << ok + "\r\n"
        << QByteArray(1000, 'x') << qsizetype(300) << QByteArray() << small << slice << State::failed
        << qsizetype(0);
    // Searching the line from its start at each byte would look at about 1.8 billion bytes (60,000
    // squared, halved).
    QTest::newRow("header line a byte at a time") << ok + "X-Fill: " << QByteArray("x") << qsizetype(60000)
                                                  << QByteArray("\r\nContent-Length: 0\r\n\r\n") << small
                                                  << qsizetype(1) << State::complete << qsizetype(0);
}

// However the bytes come, each is looked at a bounded number of times, and a response over
// its limit is given up within the piece that crossed it.
void TestHttpResponse::floods()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, unit);
    QFETCH(qsizetype, repeats);
    QFETCH(QByteArray, tail);
    QFETCH(qsizetype, maxBody);
    QFETCH(qsizetype, piece);
    QFETCH(State, state);
    QFETCH(qsizetype, bodySize);

    const QByteArray bytes = head + unit.repeated(repeats) + tail;
    // Given piece by piece, and read from a device at most a piece at a time.
    for (const bool fromDevice : {false, true}) {
        // The cap is given for this parser, so that a few hundred kilobytes are enough to pass it.
        HttpResponseParser parser(false, maxBody);
        Arrived arrived(bytes);
        qsizetype fed = 0;
        qint64 largestPiece = 0;
        // Ends when the state changes, so `fed` is what the reader had been given when it decided;
        // the checks below build on that.
        while (fed < bytes.size() && parser.state() == State::reading) {
            const qsizetype n = std::min(piece, bytes.size() - fed);
            // work() adds up over the life of the parser, so the difference is the cost of this
            // one call.
            const qint64 before = parser.work();
            if (fromDevice) {
                const qint64 got = parser.feedFrom(arrived.device, n);
                QVERIFY(got > 0 && got <= n);
                fed += got;
            } else {
                parser.feed(QByteArrayView(bytes).sliced(fed, n));
                fed += n;
            }
            largestPiece = std::max(largestPiece, parser.work() - before);
        }
        QCOMPARE(parser.state(), state);
        QCOMPARE(parser.tooLong(), state == State::failed);
        if (state == State::complete)
            QCOMPARE(parser.body().size(), bodySize);
        else
            QVERIFY2(fed <= HttpResponseParser::maxHeaderBytes + maxBody + piece, QByteArray::number(fed));
        // Counts the framing along with the body, which is what stops a flood of small chunks
        // whose body would stay small.
        QVERIFY2(parser.wireBytes() <= HttpResponseParser::maxHeaderBytes + maxBody,
                 QByteArray::number(parser.wireBytes()));
        // Ties the cost to the bytes given: at most four looks for each on average, whatever the
        // size of the pieces.
        QVERIFY2(parser.work() <= 4 * fed,
                 QByteArray::number(parser.work()) + " for " + QByteArray::number(fed));
        // The total could be in order while one call does far too much at once, so the dearest
        // call has a bound too. The added maxHeaderBytes leaves room for going through a header
        // section gathered from earlier pieces.
        QVERIFY2(largestPiece <= 3 * piece + HttpResponseParser::maxHeaderBytes,
                 QByteArray::number(largestPiece));
    }
}

// A length over the cap is refused with the head: read from a device, the body is left
// unread, and the reader takes nothing more.
void TestHttpResponse::lengthOverCapLeftUnread()
{
    constexpr qsizetype cap = 256 * 1024;
    constexpr qint64 slice = 64 * 1024;
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(cap + 1) + "\r\n\r\n";
    // The whole body is there to be read, so that what the reader leaves can be counted.
    Arrived arrived(head + QByteArray(cap + 1, 'x'));
    HttpResponseParser parser(false, cap);
    // The length is not known before the head has been read, so the first call takes its full
    // slice, the start of the body included.
    QCOMPARE(parser.feedFrom(arrived.device, slice), slice);
    QCOMPARE(parser.state(), State::failed);
    QVERIFY(parser.tooLong());
    // A failed reader returns 0, which is how a caller's loop learns to stop.
    QCOMPARE(parser.feedFrom(arrived.device, slice), 0);
    // Just the one slice is gone: 43 bytes of head and 262,145 of body, less 65,536, leave
    // 196,652.
    QCOMPARE(arrived.device.bytesAvailable(), head.size() + cap + 1 - slice);
    // The body bytes that came in with the head are not kept either.
    QVERIFY(parser.body().isEmpty());
}

QUIB_TEST_GUILESS_MAIN(TestHttpResponse)
#include "tst_httpresponse.moc"
