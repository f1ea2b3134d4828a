#include "smoothscale.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// x·(256 − w) + y·w over 256, on the four premultiplied channels at once.
inline quint32 smoothMix(quint32 x, quint32 y, quint32 w)
{
    const quint32 iw = 256 - w;
    const quint32 rb = ((x & 0xff00ff) * iw + (y & 0xff00ff) * w) >> 8;
    const quint32 ag = ((x >> 8) & 0xff00ff) * iw + ((y >> 8) & 0xff00ff) * w;
    return (ag & 0xff00ff00) | (rb & 0xff00ff);
}

// x·a/255 on the four channels, rounded.
inline quint32 smoothByteMul(quint32 x, quint32 a)
{
    quint32 t = (x & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return x | t;
}

// A source row blended between rows a and b (b may be missing: clear).
void smoothRow(const quint32* a, const quint32* b, quint32 w, quint32* out, int from, int to)
{
    int i = from;
#if defined(__SSE2__)
    if (a && b) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i vw = _mm_set1_epi16(short(w)), viw = _mm_set1_epi16(short(256 - w));
        for (; i + 4 <= to; i += 4) {
            const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
            const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
            const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), viw),
                                                            _mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), vw)),
                                              8);
            const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), viw),
                                                            _mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), vw)),
                                              8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
        }
    }
#endif
    for (; i < to; ++i)
        out[i] = smoothMix(a ? a[i] : 0u, b ? b[i] : 0u, w);
}

// Where a device pixel's centre falls in the image, per output column or row.
struct SmoothTap
{
    int nearest;    // the pixel it falls in
    int left;       // the pixel left of (above) the centre, plus one (rows are padded)
    quint32 weight; // of the pixel after `left`, out of 256
};

std::vector<SmoothTap> smoothTaps(int first, int count, double scale, double offset, int size)
{
    std::vector<SmoothTap> taps(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const double at = (first + i + 0.5 - offset) / scale;
        const double u = std::clamp(at - 0.5, -1.0, double(size));
        const double f = std::floor(u);
        SmoothTap& t = taps[std::size_t(i)];
        t.nearest = int(std::floor(at));
        t.left = int(f) + 1;
        t.weight = quint32((u - f) * 256 + 0.5);
        if (t.weight == 256) {
            ++t.left;
            t.weight = 0;
        }
    }
    return taps;
}

// The output columns [lo, hi) that image columns `used` reach, a pixel more each side.
std::pair<int, int> smoothReach(const QRect& used, double sx, double dx, int outLeft, int n)
{
    if (used.isEmpty())
        return {0, 0};
    const int lo = int(std::floor(used.left() * sx + dx)) - outLeft - 1;
    const int hi = int(std::ceil((used.right() + 1) * sx + dx)) - outLeft + 1;
    return {std::clamp(lo, 0, n), std::clamp(hi, 0, n)};
}

QRect smoothColumns(const QImage& image, const StylePaint::ImageOutline& outline, int top, int bottom)
{
    top = std::max(top, 0);
    bottom = std::min(bottom, image.height() - 1);
    if (top > bottom)
        return {};
    return outline.isNull() ? QRect(0, top, image.width(), bottom - top + 1) : outline.columns(top, bottom);
}
} // namespace

namespace StylePaint {

void scaleSoftAndSharp(const QImage& soft, const ImageOutline& softOutline, const QImage& sharp,
                       const ImageOutline& sharpOutline, double sx, double sy, double dx, double dy,
                       const QRect& out, QImage& into, int bandRows,
                       const std::function<void(const QRect&)>& band)
{
    const int w = sharp.width(), h = sharp.height(), n = out.width();
    const std::vector<SmoothTap> cols = smoothTaps(out.left(), n, sx, dx, w);
    const std::vector<SmoothTap> rows = smoothTaps(out.top(), out.height(), sy, dy, h);
    // One filtered source row, padded with a clear pixel each side (and one for the pair
    // read at the right edge); and the filtered output row.
    std::vector<quint32> row(std::size_t(w) + 3, 0u);
    std::vector<quint32> filtered(std::size_t(n), 0u);
    const auto line = [](const QImage& image, int y) {
        return y >= 0 && y < image.height() ? reinterpret_cast<const quint32*>(image.constScanLine(y))
                                            : nullptr;
    };
    int bandTop = 0;
    const auto endOfRow = [&](int j) {
        if (j + 1 - bandTop == bandRows || j + 1 == out.height()) {
            band(QRect(out.left(), out.top() + bandTop, n, j + 1 - bandTop));
            bandTop = j + 1;
        }
    };
    for (int j = 0; j < out.height(); endOfRow(j), ++j) {
        auto* o = reinterpret_cast<quint32*>(into.scanLine(j - bandTop));
        std::fill(o, o + n, 0u);
        const SmoothTap& r = rows[std::size_t(j)];

        // The soft picture, nearest pixel.
        if (const quint32* s = line(soft, r.nearest)) {
            const auto [lo, hi] =
                smoothReach(smoothColumns(soft, softOutline, r.nearest, r.nearest), sx, dx, out.left(), n);
            for (int i = lo; i < hi; ++i) {
                const int x = cols[std::size_t(i)].nearest;
                if (x >= 0 && x < w)
                    o[i] = s[x];
            }
        }

        // The sharp picture, filtered, over it.
        const int y0 = r.left - 1;
        const QRect used = smoothColumns(sharp, sharpOutline, y0, y0 + (r.weight ? 1 : 0));
        if (used.isEmpty())
            continue;
        const quint32* a = line(sharp, y0);
        const quint32* b = r.weight ? line(sharp, y0 + 1) : nullptr;
        std::fill(row.begin(), row.end(), 0u);
        if (a)
            smoothRow(a, b, r.weight, row.data() + 1, used.left(), used.right() + 1);
        else if (b) // the row above the image: clear, blended with the first
            smoothRow(b, nullptr, 256 - r.weight, row.data() + 1, used.left(), used.right() + 1);
        const auto [lo, hi] = smoothReach(used, sx, dx, out.left(), n);
        for (int i = lo; i < hi; ++i) {
            const SmoothTap& c = cols[std::size_t(i)];
            filtered[std::size_t(i)] =
                smoothMix(row[std::size_t(c.left)], row[std::size_t(c.left) + 1], c.weight);
        }
        for (int i = lo; i < hi; ++i) {
            const quint32 f = filtered[std::size_t(i)];
            const quint32 alpha = f >> 24;
            if (alpha == 255)
                o[i] = f;
            else if (f)
                o[i] = f + smoothByteMul(o[i], 255 - alpha);
        }
    }
}

void drawSoftAndSharp(QPainter& p, const QRectF& target, const QImage& soft, const ImageOutline& softOutline,
                      const QImage& sharp, const ImageOutline& sharpOutline)
{
    const QTransform world = p.worldTransform();
    const QTransform fromImage = QTransform(target.width() / sharp.width(), 0, 0,
                                            target.height() / sharp.height(), target.left(), target.top()) *
                                 world;
    p.save();
    p.setWorldTransform(QTransform());
    const auto premultiplied = [](const QImage& i) {
        return i.format() == QImage::Format_ARGB32_Premultiplied;
    };
    const bool plain = p.deviceTransform().type() <= QTransform::TxTranslate && premultiplied(soft) &&
                       premultiplied(sharp) && soft.size() == sharp.size() &&
                       fromImage.type() <= QTransform::TxScale && fromImage.m11() > 0 && fromImage.m22() > 0;
    if (!plain) {
        p.setWorldTransform(world);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        drawImageInBands(p, target, soft, softOutline);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        drawImageInBands(p, target, sharp, sharpOutline);
        p.restore();
        return;
    }
    double dx = fromImage.dx(), dy = fromImage.dy();
    if (fromImage.type() <= QTransform::TxTranslate) {
        // Unscaled, Qt places an image on whole pixels; so does this.
        dx = std::floor(dx + 0.5);
        dy = std::floor(dy + 0.5);
    }
    const auto reach = [&](const QImage& image, const ImageOutline& outline) {
        const QRect used = outline.isNull() ? image.rect() : outline.bounds();
        if (used.isEmpty())
            return QRect();
        const QRectF mapped(used.left() * fromImage.m11() + dx, used.top() * fromImage.m22() + dy,
                            used.width() * fromImage.m11(), used.height() * fromImage.m22());
        return mapped.toAlignedRect().adjusted(-1, -1, 1, 1);
    };
    QRect out = reach(soft, softOutline) | reach(sharp, sharpOutline);
    // Only what this paint shows: the widget's update region, and any clip of our own.
    if (const QPaintEngine* engine = p.paintEngine(); engine && !engine->systemClip().isEmpty())
        out &= p.deviceTransform().inverted().mapRect(engine->systemClip().boundingRect());
    if (p.hasClipping())
        out &= p.clipBoundingRect().toAlignedRect();
    // A band of rows at a time through one small kept buffer: a blend of more than about a
    // hundred rows goes to the thread pool, and the buffer stays a fraction of the figure.
    constexpr int rows = 64;
    static QImage buffer;
    if (!out.isEmpty() && (buffer.width() < out.width() || buffer.height() < rows))
        buffer = QImage(std::max(out.width(), buffer.width()), rows, QImage::Format_ARGB32_Premultiplied);
    if (!out.isEmpty())
        scaleSoftAndSharp(soft, softOutline, sharp, sharpOutline, fromImage.m11(), fromImage.m22(), dx, dy,
                          out, buffer, rows, [&](const QRect& band) {
                              p.drawImage(band.topLeft(), buffer, QRect(QPoint(), band.size()));
                          });
    p.restore();
}
} // namespace StylePaint
