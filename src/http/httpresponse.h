#pragma once
// Reads one HTTP/1.1 response from the bytes of a connection, as they arrive: the status
// line, the header lines, and a body sent with a length, in chunks, or until the
// connection closes. Interim 1xx responses are skipped. Anything malformed, or larger
// than the limits below, fails the response.
//
// Every byte is looked at a bounded number of times however the response is cut into
// pieces, so the work of one feed() grows with the bytes given, not with what came
// before: a reply of tiny chunks costs no more per byte than one sized body. Read from a
// device, the body's bytes go straight into the body, copied once; a sized body has its
// room taken once, from its length.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <algorithm>
#include <functional>

class QIODevice;

class HttpResponseParser final
{
public:
    enum class State { reading, complete, failed };

    static constexpr qsizetype maxHeaderBytes = 64 * 1024;
    static constexpr qsizetype maxBodyBytes = 64 * 1024 * 1024;

    // `bodyless`: the answer to a HEAD request, whose headers announce a body never sent.
    // `maxBody`: the largest body taken (at most maxBodyBytes). The response as it came
    // over the wire, chunk sizes and trailers included, may not exceed maxHeaderBytes
    // more than that.
    explicit HttpResponseParser(bool bodyless = false, qsizetype maxBody = maxBodyBytes)
        : m_bodyless(bodyless), m_maxBody(std::clamp<qsizetype>(maxBody, 0, maxBodyBytes))
    {
    }

    // Forgets everything read, for the same request's answer on another connection.
    void reset() { *this = HttpResponseParser(m_bodyless, m_maxBody); }

    // Takes the next bytes of the connection. Bytes past the end of the response are
    // kept in extra(): a well-behaved server sends none.
    void feed(QByteArrayView bytes);
    // Reads at most `max` bytes through `read` (which copies up to `most` bytes into
    // `into` and says how many) and takes them as feed() would; it reads none once the
    // response is over. Returns the bytes read.
    using ByteSource = std::function<qint64(char* into, qint64 most)>;
    qint64 feedFrom(const ByteSource& read, qint64 max);
    // The same, from a device.
    qint64 feedFrom(QIODevice& source, qint64 max);
    // The connection has closed: a body sent until the close is now complete; any other
    // response still being read was cut short and fails.
    void closed();

    State state() const { return m_state; }
    // Whether it failed for being longer than a limit lets it be: its header section, a
    // line, its length, its chunks or its bytes on the wire (framing included).
    bool tooLong() const { return m_tooLong; }
    bool complete() const { return m_state == State::complete; }
    int status() const { return m_status; }
    // The value of a header (its name in lower case); several lines of it are joined
    // with ", ".
    QByteArray header(QByteArrayView lowerName) const;
    bool hasHeader(QByteArrayView lowerName) const;
    const QByteArray& body() const { return m_body; }
    // Whether the connection can carry another request after this response.
    bool keepAlive() const { return m_keepAlive; }
    QByteArray extra() const { return m_buffer.sliced(m_pos); }
    bool hasExtra() const { return m_pos < m_buffer.size(); }

    qsizetype maxBody() const { return m_maxBody; }
    // Bytes of the response taken so far (its extra not included).
    qint64 wireBytes() const { return m_wire; }
    // Bytes looked at, copied or moved so far: the work done, for a bound on it.
    qint64 work() const { return m_work; }

private:
    enum class Stage {
        statusLine,
        headers,
        sizedBody,
        chunkSize,
        chunkData,
        chunkEnd,
        trailers,
        untilClose,
        done
    };

    // Drops what was read from the buffer once it outweighs what is left.
    void compact();
    void run();
    bool takeLine(QByteArrayView& line);
    // Counts `n` bytes of the response; false once it is over its wire limit.
    bool countWire(qsizetype n);
    // Marks `n` buffered bytes as read; false once the response is over its wire limit.
    bool consume(qsizetype n);
    // Body bytes that may be read from a device straight into the body now: none while
    // buffered bytes wait or the body is not what comes next.
    qint64 bodyBytesDue() const;
    // `n` bytes were added to the body; moves on once the length or the chunk is whole.
    // False when more bytes are needed.
    bool bodyTaken(qsizetype n);
    bool readStatusLine(QByteArrayView line);
    bool readHeaderLine(QByteArrayView line);
    bool startBody();
    bool step();
    void fail() { m_state = State::failed; }
    void failTooLong()
    {
        m_tooLong = true;
        fail();
    }

    bool m_bodyless;
    qsizetype m_maxBody;
    State m_state = State::reading;
    bool m_tooLong = false;
    Stage m_stage = Stage::statusLine;
    // Bytes not yet read start at m_pos; a line end is searched for from m_scan on.
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_scan = 0;
    qint64 m_wire = 0;
    qint64 m_work = 0;
    qsizetype m_headerBytes = 0;
    int m_status = 0;
    bool m_http10 = false;
    QList<std::pair<QByteArray, QByteArray>> m_headers;
    QByteArray m_body;
    qint64 m_remaining = 0; // of a sized body or of the current chunk
    bool m_keepAlive = false;
};
