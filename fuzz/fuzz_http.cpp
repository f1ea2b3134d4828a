// The reader of HTTP responses on arbitrary bytes. The first byte chooses an answer to
// HEAD or not, a small body limit or the general one, and how the rest is cut into
// pieces; the same bytes in one piece must give the same response, what the reader
// reports must hold together, and its work must stay within a few times the bytes given.
// Read from a device in reads of those sizes, the response must be the same again, with
// what is left unread in the device as its extra.

#include "http/httpresponse.h"

#include <QBuffer>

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
    check(r.body().size() <= r.maxBody());
    check(r.wireBytes() + r.extra().size() == input.size() ||
          r.state() == HttpResponseParser::State::reading || r.state() == HttpResponseParser::State::failed);
    check(r.wireBytes() <= HttpResponseParser::maxHeaderBytes + r.maxBody());
    check(r.work() <= 4 * qint64(input.size()));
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
    const qsizetype maxBody = data[0] & 2 ? 64 : HttpResponseParser::maxBodyBytes;
    const unsigned pattern = data[0] >> 2;
    const QByteArrayView input(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));

    HttpResponseParser whole(bodyless, maxBody);
    whole.feed(input);

    // Pieces of 1 to 8 bytes, their sizes cycling through a pattern of the first byte.
    HttpResponseParser pieces(bodyless, maxBody);
    qsizetype at = 0;
    for (unsigned i = 0; at < input.size(); ++i) {
        const qsizetype n = std::min<qsizetype>(1 + ((pattern >> (i % 5)) + i) % 8, input.size() - at);
        pieces.feed(input.sliced(at, n));
        at += n;
    }
    checkAlike(whole, pieces);
    checkSound(whole, input, bodyless);

    QByteArray arrived = input.toByteArray();
    QBuffer device(&arrived);
    device.open(QIODevice::ReadOnly);
    HttpResponseParser fromDevice(bodyless, maxBody);
    qint64 taken = 0;
    for (unsigned i = 0;; ++i) {
        const qint64 most = 1 + ((pattern >> (i % 5)) + i) % 8;
        const qint64 got = fromDevice.feedFrom(device, most);
        check(got >= 0 && got <= most);
        if (got == 0)
            break;
        taken += got;
    }
    check(fromDevice.state() == whole.state());
    check(fromDevice.work() <= 4 * taken);
    check(fromDevice.body().size() <= fromDevice.maxBody());
    if (whole.state() != HttpResponseParser::State::failed) {
        check(fromDevice.status() == whole.status());
        check(fromDevice.body() == whole.body());
        check(fromDevice.keepAlive() == whole.keepAlive());
        check(fromDevice.extra() + device.readAll() == whole.extra());
    }

    whole.closed();
    pieces.closed();
    fromDevice.closed();
    check(fromDevice.state() == whole.state());
    checkAlike(whole, pieces);
    checkSound(whole, input, bodyless);
    check(whole.state() != HttpResponseParser::State::reading);
    check(!whole.keepAlive());
    return 0;
}
