// The reader of HTTP responses on arbitrary bytes. The first byte chooses an answer to
// HEAD or not and how the rest is cut into pieces; the same bytes in one piece must give
// the same response, and what the reader reports must hold together.

#include "http/httpresponse.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void checkAlike(const HttpResponseParser& a, const HttpResponseParser& b)
{
    check(a.state() == b.state());
    if (a.state() == HttpResponseParser::State::failed)
        return;
    check(a.status() == b.status());
    check(a.body() == b.body());
    check(a.keepAlive() == b.keepAlive());
    check(a.extra() == b.extra());
    check(a.header("content-length") == b.header("content-length"));
}

void checkSound(const HttpResponseParser& r, QByteArrayView input, bool bodyless)
{
    // Bytes are only ever taken from the front: what is left is the end of the input.
    check(input.endsWith(r.extra()));
    check(r.body().size() <= HttpResponseParser::maxBodyBytes);
    if (!r.complete())
        return;
    // Interim answers are skipped, never the response.
    check(r.status() >= 100 && r.status() <= 999);
    check(r.status() >= 200 || r.status() == 101);
    if (bodyless || r.status() == 204 || r.status() == 304) {
        check(r.body().isEmpty());
    } else if (r.hasHeader("content-length") && !r.hasHeader("transfer-encoding")) {
        // Every length given is the same one: the body has it.
        for (const QByteArray& length : r.header("content-length").split(','))
            if (!length.trimmed().isEmpty())
                check(length.trimmed().toLongLong() == r.body().size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool bodyless = data[0] & 1;
    const unsigned pattern = data[0] >> 1;
    const QByteArrayView input(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));

    HttpResponseParser whole(bodyless);
    whole.feed(input);

    // Pieces of 1 to 8 bytes, their sizes cycling through a pattern of the first byte.
    HttpResponseParser pieces(bodyless);
    qsizetype at = 0;
    for (unsigned i = 0; at < input.size(); ++i) {
        const qsizetype n = std::min<qsizetype>(1 + ((pattern >> (i % 5)) + i) % 8, input.size() - at);
        pieces.feed(input.sliced(at, n));
        at += n;
    }
    checkAlike(whole, pieces);
    checkSound(whole, input, bodyless);

    whole.closed();
    pieces.closed();
    checkAlike(whole, pieces);
    checkSound(whole, input, bodyless);
    check(whole.state() != HttpResponseParser::State::reading);
    check(!whole.keepAlive());
    return 0;
}
