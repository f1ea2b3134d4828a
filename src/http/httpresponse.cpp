#include "httpresponse.h"

#include <QIODevice>

namespace {

bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool allDigits(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool allHexDigits(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

// Reads at most `most` bytes through `read` onto the end of `into`; how many came.
qint64 readOnto(const HttpResponseParser::ByteSource& read, QByteArray& into, qint64 most)
{
    const qsizetype had = into.size();
    into.resize(had + most);
    const qint64 got = std::max<qint64>(read(into.data() + had, most), 0);
    into.resize(had + got);
    return got;
}

// The comma-separated tokens of a header value, trimmed and in lower case.
QList<QByteArray> tokens(const QByteArray& value)
{
    QList<QByteArray> out;
    for (const QByteArray& part : value.split(','))
        if (const QByteArray t = part.trimmed().toLower(); !t.isEmpty())
            out.append(t);
    return out;
}

} // namespace

QByteArray HttpResponseParser::header(QByteArrayView lowerName) const
{
    QByteArray value;
    for (const auto& [name, v] : m_headers) {
        if (name != lowerName)
            continue;
        if (!value.isEmpty())
            value += ", ";
        value += v;
    }
    return value;
}

bool HttpResponseParser::hasHeader(QByteArrayView lowerName) const
{
    for (const auto& h : m_headers)
        if (h.first == lowerName)
            return true;
    return false;
}

void HttpResponseParser::compact()
{
    if (m_state == State::reading && m_pos > m_buffer.size() - m_pos) {
        // What was read goes once it outweighs what is left, so each byte moves at most
        // once on average however small the pieces.
        m_work += m_buffer.size() - m_pos;
        m_buffer.remove(0, m_pos);
        m_scan -= m_pos;
        m_pos = 0;
    }
}

void HttpResponseParser::run()
{
    while (m_state == State::reading && step()) {
    }
}

void HttpResponseParser::feed(QByteArrayView bytes)
{
    compact();
    m_buffer.append(bytes);
    m_work += bytes.size();
    run();
}

qint64 HttpResponseParser::feedFrom(QIODevice& source, qint64 max)
{
    return feedFrom([&source](char* into, qint64 most) { return source.read(into, most); }, max);
}

qint64 HttpResponseParser::feedFrom(const ByteSource& read, qint64 max)
{
    // Between two chunks of a body only a short line is due: reading little at a time
    // there lets the next chunk's bytes go straight into the body.
    constexpr qint64 lineWindow = 512;
    qint64 taken = 0;
    while (m_state == State::reading && taken < max) {
        const qint64 room = max - taken;
        if (const qint64 due = bodyBytesDue(); due > 0) {
            const qsizetype had = m_body.size();
            const qint64 got = readOnto(read, m_body, std::min(room, due));
            if (got == 0)
                break;
            taken += got;
            if (had + got > m_maxBody) {
                // One byte past the cap was asked for only to see it come.
                m_body.resize(had);
                failTooLong();
                break;
            }
            if (!countWire(got))
                break;
            if (bodyTaken(got))
                run();
            continue;
        }
        compact();
        const bool betweenChunks =
            m_stage == Stage::chunkSize || m_stage == Stage::chunkEnd || m_stage == Stage::trailers;
        const qint64 got = readOnto(read, m_buffer, betweenChunks ? std::min(room, lineWindow) : room);
        if (got == 0)
            break;
        taken += got;
        m_work += got;
        run();
    }
    return taken;
}

qint64 HttpResponseParser::bodyBytesDue() const
{
    if (m_state != State::reading || m_pos < m_buffer.size())
        return 0;
    switch (m_stage) {
    case Stage::sizedBody:
    case Stage::chunkData:
        return m_remaining;
    case Stage::untilClose:
        // One past the cap, so that a body over it shows.
        return m_maxBody - m_body.size() + 1;
    default:
        return 0;
    }
}

bool HttpResponseParser::bodyTaken(qsizetype n)
{
    m_work += n;
    if (m_stage == Stage::untilClose)
        return false;
    m_remaining -= n;
    if (m_remaining > 0)
        return false;
    if (m_stage == Stage::chunkData) {
        m_stage = Stage::chunkEnd;
        return true;
    }
    m_state = State::complete;
    m_stage = Stage::done;
    return false;
}

void HttpResponseParser::closed()
{
    m_keepAlive = false;
    if (m_state != State::reading)
        return;
    if (m_stage == Stage::untilClose) {
        m_state = State::complete;
        m_stage = Stage::done;
    } else {
        fail();
    }
}

bool HttpResponseParser::countWire(qsizetype n)
{
    if (m_wire + n > maxHeaderBytes + m_maxBody) {
        failTooLong();
        return false;
    }
    m_wire += n;
    return true;
}

bool HttpResponseParser::consume(qsizetype n)
{
    if (!countWire(n))
        return false;
    m_pos += n;
    return true;
}

// Takes one line (without its CR LF) from the buffer; false while none is complete. The
// line stays valid until the buffer changes. A line longer than the header limit fails
// the response.
bool HttpResponseParser::takeLine(QByteArrayView& line)
{
    const qsizetype from = std::max(m_scan, m_pos);
    const qsizetype end = m_buffer.indexOf('\n', from);
    m_work += (end < 0 ? m_buffer.size() : end + 1) - from;
    if (end < 0) {
        m_scan = m_buffer.size();
        if (m_buffer.size() - m_pos > maxHeaderBytes)
            failTooLong();
        return false;
    }
    if (end - m_pos > maxHeaderBytes) {
        failTooLong();
        return false;
    }
    line = QByteArrayView(m_buffer).sliced(m_pos, end - m_pos);
    if (line.endsWith('\r'))
        line.chop(1);
    return consume(end + 1 - m_pos);
}

bool HttpResponseParser::readStatusLine(QByteArrayView line)
{
    // "HTTP/1.1 200 OK": the reason may be empty, and then its space too.
    if (line.size() < 12 || !line.startsWith("HTTP/1.") || (line[7] != '0' && line[7] != '1') ||
        line[8] != ' ' || !allDigits(QByteArrayView(line).sliced(9, 3)) ||
        (line.size() > 12 && line[12] != ' '))
        return false;
    m_http10 = line[7] == '0';
    m_status = line.sliced(9, 3).toInt();
    return m_status >= 100;
}

bool HttpResponseParser::readHeaderLine(QByteArrayView line)
{
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return false;
    const QByteArrayView name = line.first(colon);
    for (const char c : name)
        if (!isTokenChar(c))
            return false;
    m_headers.append({name.toByteArray().toLower(), line.sliced(colon + 1).trimmed().toByteArray()});
    return true;
}

bool HttpResponseParser::startBody()
{
    const QList<QByteArray> connection = tokens(header("connection"));
    m_keepAlive = m_http10 ? connection.contains("keep-alive") : !connection.contains("close");
    if (m_bodyless || m_status == 204 || m_status == 304) {
        m_state = State::complete;
        m_stage = Stage::done;
        return true;
    }
    if (hasHeader("transfer-encoding")) {
        const QList<QByteArray> codings = tokens(header("transfer-encoding"));
        if (!codings.isEmpty() && codings.constLast() == "chunked") {
            m_stage = Stage::chunkSize;
        } else {
            m_stage = Stage::untilClose;
            m_keepAlive = false;
        }
        return true;
    }
    if (hasHeader("content-length")) {
        // Repeated lengths must agree ("Content-Length: 5, 5" included).
        const QList<QByteArray> lengths = tokens(header("content-length"));
        if (lengths.isEmpty())
            return false;
        for (const QByteArray& l : lengths)
            if (!allDigits(l) || l.size() > 12 || l != lengths.first())
                return false;
        m_remaining = lengths.first().toLongLong();
        if (m_remaining > m_maxBody) {
            m_tooLong = true;
            return false;
        }
        // The whole body's room at once, rather than growing it slice by slice.
        m_body.reserve(qsizetype(m_remaining));
        m_stage = Stage::sizedBody;
        if (m_remaining == 0) {
            m_state = State::complete;
            m_stage = Stage::done;
        }
        return true;
    }
    m_stage = Stage::untilClose;
    m_keepAlive = false;
    return true;
}

// One step of reading; false when it needs more bytes (or the response ended or failed).
bool HttpResponseParser::step()
{
    QByteArrayView line;
    switch (m_stage) {
    case Stage::statusLine:
    case Stage::headers:
    case Stage::trailers: {
        const qsizetype before = m_pos;
        if (!takeLine(line))
            return false;
        m_headerBytes += m_pos - before;
        if (m_headerBytes > maxHeaderBytes) {
            failTooLong();
            return false;
        }
        if (m_stage == Stage::statusLine) {
            if (!readStatusLine(line)) {
                fail();
                return false;
            }
            m_stage = Stage::headers;
        } else if (m_stage == Stage::trailers) {
            if (line.isEmpty()) {
                m_state = State::complete;
                m_stage = Stage::done;
                return false;
            }
        } else if (line.isEmpty()) {
            if (m_status < 200 && m_status != 101) {
                // An interim answer ("100 Continue"): the real one follows.
                m_headers.clear();
                m_stage = Stage::statusLine;
                return true;
            }
            if (!startBody()) {
                fail();
                return false;
            }
        } else if (!readHeaderLine(line)) {
            fail();
            return false;
        }
        return true;
    }
    case Stage::sizedBody:
    case Stage::chunkData: {
        if (m_pos == m_buffer.size())
            return false;
        const qsizetype n = qsizetype(std::min<qint64>(m_remaining, m_buffer.size() - m_pos));
        const char* const from = m_buffer.constData() + m_pos;
        if (!consume(n))
            return false;
        m_body.append(from, n);
        return bodyTaken(n);
    }
    case Stage::chunkSize: {
        if (!takeLine(line))
            return false;
        // left(-1) is empty: a size without extensions is the whole line.
        const qsizetype extensions = line.indexOf(';');
        const QByteArrayView size = (extensions < 0 ? line : line.first(extensions)).trimmed();
        bool ok = false;
        const qint64 n = size.size() <= 12 ? size.toLongLong(&ok, 16) : 0;
        // Hex digits only: the conversion alone would also take a sign, spaces and "0x".
        if (!ok || !allHexDigits(size)) {
            fail();
            return false;
        }
        if (m_body.size() + n > m_maxBody) {
            failTooLong();
            return false;
        }
        m_remaining = n;
        m_stage = n == 0 ? Stage::trailers : Stage::chunkData;
        return true;
    }
    case Stage::chunkEnd:
        if (!takeLine(line))
            return false;
        if (!line.isEmpty()) {
            fail();
            return false;
        }
        m_stage = Stage::chunkSize;
        return true;
    case Stage::untilClose: {
        const qsizetype n = m_buffer.size() - m_pos;
        if (m_body.size() + n > m_maxBody) {
            failTooLong();
            return false;
        }
        const char* const from = m_buffer.constData() + m_pos;
        if (consume(n)) {
            m_body.append(from, n);
            bodyTaken(n);
        }
        return false;
    }
    case Stage::done:
        return false;
    }
    return false;
}
