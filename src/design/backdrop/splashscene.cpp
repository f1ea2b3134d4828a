#include "splashscene.h"

#include "design/backdrop/splash.h"
#include "platform/imageblur.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSvgRenderer>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

using namespace Splash;

namespace {
struct Look
{
    static constexpr double exitGrow = 0.08, exitSpan = 0.32;
    static constexpr double gridAlpha = 0.04, gridWidth = 0.5;
    static constexpr double trailRun = 0.8, echoLag = 0.26, echoStep = 0.04;
    static constexpr double tail = 40, echoTail = 0.6, echoAlpha = 0.7;
    static constexpr double markWidth = 34, glowWide = 10, glowTight = 3;
    static constexpr int glowDownscale = 2;
};

QColor alpha(QColor c, double a)
{
    c.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    return c;
}

QPen thinPen()
{
    return QPen(alpha(Splash::line(), 0.22), 1.2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

Polyline mapped(const Polyline& trail, const Board& board)
{
    Polyline out;
    out.reserve(trail.size());
    for (const QPointF& pt : trail)
        out.append(board.map(pt));
    return out;
}

// Every trail's strong pass has run to its end: their thin lines stand still.
bool strongTrailsDone(double t)
{
    const auto& d = delays();
    return t >= *std::max_element(d.begin(), d.end()) + Look::trailRun;
}

// Premultiplied `src` over `dst`, rounded as the raster engine rounds it.
inline QRgb over(QRgb src, QRgb dst)
{
    const uint a = 255 - qAlpha(src);
    uint rb = (dst & 0xff00ff) * a;
    rb = ((rb + ((rb >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    uint ag = ((dst >> 8) & 0xff00ff) * a;
    ag = (ag + ((ag >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return src + (ag | rb);
}

// `thin`: the strong pass's thin line is drawn here (not already on the board).
// Where a trail's head is (d), where its glowing tail starts (d0) and how bright it is.
struct Head
{
    double d0, d, fade;
};
Head headAt(const Polyline& line, double progress, double s, bool strong)
{
    const double d = length(line) * ease(progress);
    const double fade = progress <= 0.9 ? 1.0 : 1.0 - std::min(1.0, (progress - 0.9) / 0.1);
    return {std::max(0.0, d - Look::tail * s * (strong ? 1.0 : Look::echoTail) * fade), d, fade};
}

double progressOf(int i, bool strong, double t)
{
    const double delay = strong ? delays()[i] : delays()[i] + Look::echoLag + Look::echoStep * (i % 3);
    return clamp01((t - delay) / Look::trailRun);
}

// The board's glow at t: its strength and its radius as a share of the area's longer side.
std::pair<double, double> glowAt(double t)
{
    const double a = 1 - std::pow(1 - clamp01(t / 0.3), 3);
    const double g = clamp01((t - 0.76) / 0.4) * (1 - clamp01((t - 1.3) / 0.6));
    return {(0.85 + 0.15 * g) * a, 0.55 + 0.1 * g};
}

// The ring at t, while it shows: its progress u (0..1) and its radius in board units.
std::optional<std::pair<double, double>> ringAt(double t)
{
    const double u = (t - 1.3) / 0.6;
    if (u <= 0 || u >= 1)
        return std::nullopt;
    return std::pair{u, 12 + 60 * (1 - std::pow(1 - u, 3))};
}

// The mark's scale m clock units after it starts (m > 0): it pops in with a bounce.
double markScale(double m)
{
    return std::max(0.001, 0.4 + 0.6 * (1 - std::cos(11 * m) * std::exp(-7 * m)));
}

// The bounds of each straight piece of a line between lengths d0 and d1.
QList<QRectF> spanBounds(const Polyline& line, double d0, double d1)
{
    QList<QRectF> out;
    QPointF from = pointAt(line, d0);
    double at = 0;
    for (int i = 1; i < line.size(); ++i) {
        at += std::hypot(line[i].x() - line[i - 1].x(), line[i].y() - line[i - 1].y());
        if (at <= d0)
            continue;
        const QPointF to = at < d1 ? line[i] : pointAt(line, d1);
        out.append(QRectF(from, to).normalized());
        if (at >= d1)
            break;
        from = to;
    }
    if (out.isEmpty())
        out.append(QRectF(from, QSizeF(0, 0)));
    return out;
}
} // namespace

// A trail's head glow: a colour that falls off in a straight line from the centre to the
// rim, the same picture at every opacity. It is made once per size and place within a
// device pixel (in sixteenths: its colour moves by under 2/255 within one) and copied at the
// head's pixel and opacity, instead of a gradient built and filled for every head.
struct SplashScene::Dots
{
    static constexpr int steps = 16;
    double s = -1;
    qreal dpr = 0;
    int half = 0; // device pixels from a sprite's corner to the pixel its centre lies in
    std::array<QImage, steps * steps> glow;

    void prepare(double unit, qreal ratio)
    {
        if (unit == s && ratio == dpr)
            return;
        s = unit;
        dpr = ratio;
        half = int(std::ceil(2.6 * s * dpr)) + 2;
        glow.fill(QImage());
    }
    // Draws the glow at `at` when the painter maps the area straight onto device pixels.
    bool draw(QPainter& p, QPointF at, double opacity)
    {
        if (!p.worldTransform().isIdentity() || !p.device() || p.device()->devicePixelRatioF() != dpr)
            return false;
        const qint64 qx = std::llround(at.x() * dpr * steps), qy = std::llround(at.y() * dpr * steps);
        const qint64 ix = qx >= 0 ? qx / steps : -((-qx + steps - 1) / steps);
        const qint64 iy = qy >= 0 ? qy / steps : -((-qy + steps - 1) / steps);
        const int fx = int(qx - ix * steps), fy = int(qy - iy * steps);
        QImage& sprite = glow[fy * steps + fx];
        if (sprite.isNull()) {
            sprite = QImage(2 * half + 1, 2 * half + 1, QImage::Format_ARGB32_Premultiplied);
            sprite.fill(Qt::transparent);
            QPainter sp(&sprite);
            sp.setRenderHint(QPainter::Antialiasing);
            const QPointF c(half + double(fx) / steps, half + double(fy) / steps);
            const double r = 2.6 * s * dpr;
            QRadialGradient dot(c, r);
            dot.setColorAt(0, Splash::line());
            dot.setColorAt(1, Qt::transparent);
            sp.setPen(Qt::NoPen);
            sp.setBrush(dot);
            sp.drawEllipse(c, r, r);
            sp.end();
            sprite.setDevicePixelRatio(dpr);
        }
        const double o = p.opacity();
        // At the opacity a colour of that alpha has.
        p.setOpacity(o * alpha(Splash::line(), opacity).alpha() / 255.0);
        p.drawImage(QPointF(double(ix - half), double(iy - half)) / dpr, sprite);
        p.setOpacity(o);
        return true;
    }
};

namespace {
void drawTrail(QPainter& p, SplashScene::Dots& dots, const Polyline& line, double progress, double s,
               bool strong, bool thin)
{
    const auto [d0, d, fade] = headAt(line, progress, s, strong);
    if (strong && thin)
        p.strokePath(part(line, 0, d), thinPen());
    // A finished trail's light is out: its strokes would all be fully clear, which leaves
    // every pixel as it was.
    if (fade <= 0)
        return;
    const QPainterPath glowing = part(line, d0, d);
    const double a = strong ? fade : Look::echoAlpha * fade;
    const auto stroke = [&](const QBrush& brush, double width) {
        QPen pen(brush, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        pen.setMiterLimit(10);
        p.strokePath(glowing, pen);
    };
    stroke(alpha(Splash::line(), 0.1 * a), 3.4 * s);
    stroke(alpha(Splash::line(), 0.22 * a), 2 * s);
    stroke(alpha(Splash::line(), 0.6 * a), s);
    QLinearGradient hot(pointAt(line, d0), pointAt(line, d));
    hot.setColorAt(0, alpha(Splash::line(), 0));
    hot.setColorAt(1, alpha(Splash::head(), fade));
    stroke(QBrush(hot), 0.5 * s);
    if (progress < 1) {
        const QPointF at = pointAt(line, d);
        p.setPen(Qt::NoPen);
        if (!dots.draw(p, at, a)) {
            QRadialGradient dot(at, 2.6 * s);
            dot.setColorAt(0, alpha(Splash::line(), a));
            dot.setColorAt(1, Qt::transparent);
            p.setBrush(dot);
            p.drawEllipse(at, 2.6 * s, 2.6 * s);
        }
        // The core's hard rim shows any shift of its place: it is drawn where it is.
        p.setBrush(alpha(Qt::white, fade));
        p.drawEllipse(at, 0.8 * s, 0.8 * s);
    }
}
} // namespace

SplashScene::SplashScene() : m_dots(std::make_unique<Dots>())
{
    QSvgRenderer svg(QStringLiteral(":/splash/splash-mark.svg"));
    const QSize natural = svg.defaultSize().isValid() ? svg.defaultSize() : QSize(128, 64);
    m_logo = QImage(natural * 4, QImage::Format_ARGB32_Premultiplied);
    m_logo.fill(Qt::transparent);
    QPainter p(&m_logo);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p);
}

SplashScene::~SplashScene() = default;

double SplashScene::exitScale(double t)
{
    return 1 + Look::exitGrow * ease(clamp01((t - holdPoint) / Look::exitSpan));
}

double SplashScene::exitOpacity(double t)
{
    return 1 - ease(clamp01((t - holdPoint) / Look::exitSpan));
}

bool SplashScene::opaqueAt(double t)
{
    return exitOpacity(t) >= 1.0 && exitScale(t) == 1.0;
}

QImage SplashScene::render(QSize size, double t)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    paint(p, QSizeF(size), t);
    return out;
}

bool SplashScene::sameBoard(double a, double b)
{
    return opaqueAt(a) && opaqueAt(b) && glowAt(a) == glowAt(b) && strongTrailsDone(a) == strongTrailsDone(b);
}

QRegion SplashScene::changed(QSizeF area, double a, double b)
{
    if (a == b)
        return {};
    const Board board = Board::cover(area);
    const double s = board.f;
    // Antialiasing and smooth sampling reach a pixel beyond what is drawn.
    constexpr double edge = 2;
    QRegion out;
    const auto add = [&out](const QRectF& r) { out += r.toAlignedRect(); };
    const auto& trails = Splash::trails();
    for (int pass = 0; pass < 2; ++pass) {
        const bool strong = pass == 0;
        for (int i = 0; i < trails.size(); ++i) {
            const double pa = progressOf(i, strong, a), pb = progressOf(i, strong, b);
            // Not yet begun, or run out (its thin line, if drawn at all, is the same): as before.
            if (pa == pb || (pa <= 0 && pb <= 0) || (pa >= 1 && pb >= 1))
                continue;
            const Polyline line = mapped(trails[i], board);
            const Head ha = pa > 0 ? headAt(line, pa, s, strong) : Head{0, 0, 0};
            const Head hb = pb > 0 ? headAt(line, pb, s, strong) : Head{0, 0, 0};
            // The glow and head of both frames, and the thin line grown between them.
            const double pad = 2.6 * s + edge;
            for (const QRectF& r : spanBounds(line, std::min(ha.d0, hb.d0), std::max(ha.d, hb.d)))
                add(r.adjusted(-pad, -pad, pad, pad));
        }
    }
    const QPointF c = board.map(centre);
    for (double t : {a, b}) {
        if (const auto ring = ringAt(t)) {
            const double r = ring->second * s + 1 + edge;
            add(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
        }
        const double m = t - markStart;
        if (m > 0) {
            prepareMark(s);
            const double scale = markScale(m);
            const double pad = std::max(m_padWide, m_padTight);
            const double hw = (m_markImage.width() / 2.0 + pad) * scale + edge;
            const double hh = (m_markImage.height() / 2.0 + pad) * scale + edge;
            add(QRectF(c.x() - hw, c.y() - hh, 2 * hw, 2 * hh));
        }
    }
    return out & QRect(0, 0, int(std::ceil(area.width())), int(std::ceil(area.height())));
}

void SplashScene::paint(QPainter& painter, QSizeF area, double t, const QRegion& region, const QImage* under)
{
    const double opacity = exitOpacity(t);
    if (under && !opaqueAt(t)) {
        // The scene is opaque at any scale from 1 up: drawn straight at its scale with the
        // still over it at the rest of the opacity, it shows as the scene faded over the still.
        painter.save();
        if (opacity > 0) {
            painter.setRenderHint(QPainter::Antialiasing);
            paintCanvas(painter, area, t, region, exitScale(t));
            paintMark(painter, area, t);
        } else if (!region.isEmpty()) {
            painter.setClipRegion(region, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        }
        painter.resetTransform();
        painter.setOpacity(1 - opacity);
        painter.drawImage(QPointF(0, 0), *under);
        painter.restore();
        return;
    }
    if (opacity <= 0)
        return;
    if (opaqueAt(t)) {
        // Not yet scaled or faded: drawn straight, without the intermediate layer.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        paintCanvas(painter, area, t, region, 1);
        paintMark(painter, area, t);
        painter.restore();
        return;
    }
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize px(int(std::ceil(area.width() * dpr)), int(std::ceil(area.height() * dpr)));
    if (m_frame.size() != px) {
        m_frame = QImage(px, QImage::Format_ARGB32_Premultiplied);
        m_frame.setDevicePixelRatio(dpr);
    }
    // The canvas begins with an opaque paint of the whole area, which covers every pixel
    // when the area is whole device pixels: then nothing need be cleared first.
    if (QSizeF(px) != area * dpr)
        m_frame.fill(Qt::transparent);
    {
        QPainter p(&m_frame);
        p.setRenderHint(QPainter::Antialiasing);
        paintCanvas(p, area, t, QRegion(), 1);
        paintMark(p, area, t);
    }
    // The exit scales and fades the whole scene as one layer.
    painter.save();
    if (!region.isEmpty())
        painter.setClipRegion(region, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    const double s = exitScale(t);
    const QPointF c(area.width() / 2, area.height() / 2);
    painter.translate(c);
    painter.scale(s, s);
    painter.translate(-c);
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), area), m_frame);
    painter.restore();
}

void SplashScene::paintCanvas(QPainter& p, QSizeF area, double t, const QRegion& region, double scale)
{
    const double w = area.width(), h = area.height();
    const Board board = Board::cover(area);
    const QRectF all(0, 0, w, h);

    const auto [strength, share] = glowAt(t);
    // Scaled about the centre, the glow is the same glow with a wider radius.
    const double radius = share * std::max(w, h) * scale;
    const bool linesDone = strongTrailsDone(t);
    // The still lines are kept unscaled: a scaled scene strokes them.
    const bool scaled = scale != 1;
    const bool onBoard = fillBoard(p, area, strength, radius, linesDone, region, !scaled);
    // Everything else is drawn within the region (the board, too, where it is not written).
    if (!region.isEmpty())
        p.setClipRegion(region, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    if (!onBoard) {
        p.fillRect(all, bgEdge());
        QRadialGradient glow(board.map(centre), radius);
        glow.setColorAt(0, alpha(bgCenter(), strength));
        glow.setColorAt(1, bgEdge());
        p.fillRect(all, glow);
    }
    if (scaled) {
        const QPointF c(w / 2, h / 2);
        p.translate(c);
        p.scale(scale, scale);
        p.translate(-c);
    }
    if (!onBoard || scaled)
        p.strokePath(grid(board, area), QPen(alpha(line(), Look::gridAlpha), Look::gridWidth));
    const bool thinOnBoard = onBoard && linesDone && !scaled;

    m_dots->prepare(board.f, p.device() ? p.device()->devicePixelRatioF() : 1.0);
    const auto& trails = Splash::trails();
    for (int pass = 0; pass < 2; ++pass) {
        const bool strong = pass == 0;
        for (int i = 0; i < trails.size(); ++i) {
            const double progress = progressOf(i, strong, t);
            if (progress <= 0)
                continue;
            // A finished trail draws nothing but its thin line: with that on the board, nothing.
            if (thinOnBoard && progress >= 1)
                continue;
            drawTrail(p, *m_dots, mapped(trails[i], board), progress, board.f, strong, !thinOnBoard);
        }
    }

    if (const auto ring = ringAt(t)) {
        const auto [u, radius] = *ring;
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(alpha(line(), 0.55 * (1 - u)), 2));
        p.drawEllipse(board.map(centre), radius * board.f, radius * board.f);
    }
}

bool SplashScene::fillBoard(QPainter& p, QSizeF area, double strength, double radius, bool trailLines,
                            const QRegion& region, bool lines)
{
    // Only an image the painter covers whole, unclipped and unmoved, is written directly.
    QPaintDevice* device = p.device();
    if (!device || device->devType() != QInternal::Image || !p.worldTransform().isIdentity() ||
        p.hasClipping() || p.opacity() < 1 || p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    QImage& image = *static_cast<QImage*>(device);
    const qreal dpr = image.devicePixelRatio();
    const QSize px(int(std::ceil(area.width() * dpr)), int(std::ceil(area.height() * dpr)));
    const double far = std::hypot(px.width(), px.height()) * 4 + 2;
    if (image.size() != px || !image.isDetached() || far > 65535 || radius <= 0 ||
        (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32 &&
         image.format() != QImage::Format_ARGB32))
        return false;
    // A region's pixels are whole device pixels only at a whole device pixel ratio.
    if (!region.isEmpty() && dpr != std::floor(dpr))
        return false;
    if (m_distanceSize != px) {
        m_distanceSize = px;
        m_mirrored = QSizeF(px) == area * dpr;
        const int rows = m_mirrored ? (px.height() + 1) / 2 : px.height();
        const int cols = m_mirrored ? (px.width() + 1) / 2 : px.width();
        // Pixel centres' distances from the area's centre, in device pixels.
        const double cx = area.width() * dpr / 2, cy = area.height() * dpr / 2;
        m_distance.resize(qsizetype(cols) * rows);
        quint16* d = m_distance.data();
        for (int y = 0; y < rows; ++y) {
            const double dy = y + 0.5 - cy;
            for (int x = 0; x < cols; ++x) {
                const double dx = x + 0.5 - cx;
                *d++ = quint16(std::sqrt(dx * dx + dy * dy) * 4 + 0.5);
            }
        }
        m_tableStrength = m_tableRadius = -1;
    }
    if (strength != m_tableStrength || radius != m_tableRadius) {
        m_tableStrength = strength;
        m_tableRadius = radius;
        // The glow's gradient runs from the centre colour at `strength` to the opaque edge
        // colour and lies over the edge colour, so a pixel at distance r·radius is the edge
        // colour plus strength·(1 − r) of the way to the centre colour: a table over distance.
        const QColor edge = bgEdge(), mid = bgCenter();
        const double e[3] = {edge.redF(), edge.greenF(), edge.blueF()};
        const double c[3] = {mid.redF(), mid.greenF(), mid.blueF()};
        m_table.resize(qsizetype(far) + 1);
        for (qsizetype q = 0; q < m_table.size(); ++q) {
            const double k = std::clamp(strength, 0.0, 1.0) * std::max(0.0, 1 - q / 4.0 / dpr / radius);
            int v[3];
            for (int i = 0; i < 3; ++i)
                v[i] = int((e[i] + k * (c[i] - e[i])) * 255 + 0.5);
            m_table[q] = qRgb(v[0], v[1], v[2]);
        }
    }
    if (lines)
        prepareLines(area, dpr, trailLines);
    // The line colour at each coverage, premultiplied.
    QRgb lineAt[256];
    const QRgb lineColour = line().rgb();
    for (int c = 0; c < 256; ++c)
        lineAt[c] = qPremultiply(qRgba(qRed(lineColour), qGreen(lineColour), qBlue(lineColour), c));
    const quint16* d = m_distance.constData();
    const QRgb* colours = m_table.constData();
    const int w = px.width(), h = px.height();
    const int rows = m_mirrored ? (h + 1) / 2 : h;
    const int cols = m_mirrored ? (w + 1) / 2 : w;
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    const quint16* lineX = m_lineX.constData();
    const uchar* lineCover = m_lineCover.constData();
    // The lines over row y between columns x0 and x1 (exclusive).
    const auto lay = [&](int y, int x0, int x1) {
        if (!lines)
            return;
        QRgb* row = bits + y * stride;
        const quint16* from = lineX + m_lineRow[y];
        const quint16* to = lineX + m_lineRow[y + 1];
        if (x0 > 0)
            from = std::lower_bound(from, to, quint16(x0));
        for (const quint16* x = from; x != to && *x < x1; ++x)
            row[*x] = over(lineAt[lineCover[x - lineX]], row[*x]);
    };
    if (region.isEmpty()) {
        for (int y = 0; y < rows; ++y) {
            QRgb* row = bits + y * stride;
            for (int x = 0; x < cols; ++x)
                row[x] = colours[*d++];
            for (int x = cols; x < w; ++x)
                row[x] = row[w - 1 - x];
            if (m_mirrored && h - 1 - y != y)
                std::memcpy(bits + (h - 1 - y) * stride, row, w * sizeof(QRgb));
        }
        for (int y = 0; y < h; ++y)
            lay(y, 0, w);
        return true;
    }
    const int k = int(dpr);
    for (const QRect& logical : region) {
        const QRect r = QRect(logical.topLeft() * k, logical.size() * k) & QRect(QPoint(0, 0), px);
        for (int y = r.top(); y <= r.bottom(); ++y) {
            QRgb* row = bits + y * stride;
            const quint16* dy = d + qsizetype(m_mirrored && y >= rows ? h - 1 - y : y) * cols;
            for (int x = r.left(); x <= std::min(r.right(), cols - 1); ++x)
                row[x] = colours[dy[x]];
            for (int x = std::max(r.left(), cols); x <= r.right(); ++x)
                row[x] = colours[dy[w - 1 - x]];
            lay(y, r.left(), r.right() + 1);
        }
    }
    return true;
}

void SplashScene::prepareLines(QSizeF area, qreal dpr, bool trailLines)
{
    const QSize px(int(std::ceil(area.width() * dpr)), int(std::ceil(area.height() * dpr)));
    const bool same = m_lines.size() == px && m_lines.devicePixelRatio() == dpr && m_linesArea == area;
    if (same && m_linesTrails == trailLines)
        return;
    const Board board = Board::cover(area);
    // The trails' thin lines go over a grid already drawn; taking them away draws anew.
    const bool addTrails = same && trailLines;
    if (!addTrails) {
        m_lines = QImage(px, QImage::Format_Alpha8);
        m_lines.setDevicePixelRatio(dpr);
        m_lines.fill(0);
    }
    m_linesArea = area;
    m_linesTrails = trailLines;
    QPainter p(&m_lines);
    p.setRenderHint(QPainter::Antialiasing);
    if (!addTrails)
        p.strokePath(grid(board, area), QPen(alpha(line(), Look::gridAlpha), Look::gridWidth));
    if (trailLines) {
        for (const Polyline& trail : Splash::trails()) {
            const Polyline points = mapped(trail, board);
            p.strokePath(part(points, 0, length(points)), thinPen());
        }
    }
    p.end();
    m_lineRow.resize(px.height() + 1);
    m_lineX.clear();
    m_lineCover.clear();
    for (int y = 0; y < px.height(); ++y) {
        m_lineRow[y] = int(m_lineX.size());
        const uchar* cover = m_lines.constScanLine(y);
        for (int x = 0; x < px.width(); ++x)
            if (cover[x]) {
                m_lineX.append(quint16(x));
                m_lineCover.append(cover[x]);
            }
    }
    m_lineRow[px.height()] = int(m_lineX.size());
}

void SplashScene::prepareMark(double f)
{
    if (f == m_markF)
        return;
    m_markF = f;
    const double w = Look::markWidth * f;
    const double h = w * m_logo.height() / std::max(1, m_logo.width());
    m_markImage = m_logo.scaled(QSize(std::max(1, int(std::lround(w))), std::max(1, int(std::lround(h)))),
                                Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const auto glowOf = [&](double radius, double& pad) {
        pad = 2 * radius;
        QImage silhouette(m_markImage.size() + QSize(int(2 * pad), int(2 * pad)),
                          QImage::Format_ARGB32_Premultiplied);
        silhouette.fill(Qt::transparent);
        QPainter s(&silhouette);
        s.drawImage(QPointF(pad, pad), m_markImage);
        s.setCompositionMode(QPainter::CompositionMode_SourceIn);
        s.fillRect(silhouette.rect(), line());
        s.end();
        return ImageBlur::blurred(silhouette, radius / 2, Look::glowDownscale);
    };
    m_glowWide = glowOf(Look::glowWide * f, m_padWide);
    m_glowTight = glowOf(Look::glowTight * f, m_padTight);
}

void SplashScene::paintMark(QPainter& p, QSizeF area, double t)
{
    const double m = t - markStart;
    if (m <= 0)
        return;
    const Board board = Board::cover(area);
    prepareMark(board.f);
    const double appear = clamp01(m / 0.3);
    const double glow = appear * (1 - 0.5 * clamp01(2 * (t - 1.3)));
    const double scale = markScale(m);
    const QPointF c(area.width() / 2, area.height() / 2);
    p.save();
    p.translate(c);
    p.scale(scale, scale);
    p.setOpacity(clamp01(m / 0.1));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF ms = m_markImage.size();
    const auto drawGlow = [&](const QImage& img, double pad, double strength) {
        const QRectF r(-ms.width() / 2 - pad, -ms.height() / 2 - pad, ms.width() + 2 * pad,
                       ms.height() + 2 * pad);
        const double o = p.opacity();
        p.setOpacity(o * std::clamp(strength, 0.0, 1.0));
        p.drawImage(r, img);
        p.setOpacity(o);
    };
    drawGlow(m_glowWide, m_padWide, 0.9 * glow);
    drawGlow(m_glowTight, m_padTight, 0.5 * glow);
    p.drawImage(QRectF(-ms.width() / 2, -ms.height() / 2, ms.width(), ms.height()), m_markImage);
    p.restore();
}
