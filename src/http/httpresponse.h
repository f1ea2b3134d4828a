#pragma once
// Reads one HTTP/1.1 response from the bytes of a connection, as they arrive: the status
// line, the header lines, and a body sent with a length, in chunks, or until the
// connection closes. Interim 1xx responses are skipped. Anything malformed, or larger
// than the limits below, fails the response.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

class HttpResponseParser
{
public:
    enum class State { reading, complete, failed };

    static constexpr qsizetype maxHeaderBytes = 64 * 1024;
    static constexpr qsizetype maxBodyBytes = 64 * 1024 * 1024;

    // `bodyless`: the answer to a HEAD request, whose headers announce a body never sent.
    explicit HttpResponseParser(bool bodyless = false) : m_bodyless(bodyless) {}

    // Takes the next bytes of the connection. Bytes past the end of the response are
    // kept in extra(): a well-behaved server sends none.
    void feed(QByteArrayView bytes);
    // The connection has closed: a body sent until the close is now complete; any other
    // response still being read was cut short and fails.
    void closed();

    State state() const { return m_state; }
    bool complete() const { return m_state == State::complete; }
    int status() const { return m_status; }
    // The value of a header (its name in lower case); several lines of it are joined
    // with ", ".
    QByteArray header(QByteArrayView lowerName) const;
    bool hasHeader(QByteArrayView lowerName) const;
    const QByteArray& body() const { return m_body; }
    // Whether the connection can carry another request after this response.
    bool keepAlive() const { return m_keepAlive; }
    const QByteArray& extra() const { return m_buffer; }

private:
    enum class Stage { statusLine, headers, sizedBody, chunkSize, chunkData, chunkEnd, trailers, untilClose, done };

    bool takeLine(QByteArray& line);
    bool readStatusLine(const QByteArray& line);
    bool readHeaderLine(const QByteArray& line);
    bool startBody();
    bool step();
    void fail() { m_state = State::failed; }

    bool m_bodyless;
    State m_state = State::reading;
    Stage m_stage = Stage::statusLine;
    QByteArray m_buffer;
    qsizetype m_headerBytes = 0;
    int m_status = 0;
    bool m_http10 = false;
    QList<std::pair<QByteArray, QByteArray>> m_headers;
    QByteArray m_body;
    qint64 m_remaining = 0; // of a sized body or of the current chunk
    bool m_keepAlive = false;
};
