#include "splashscene.h"

#include "design/backdrop/splash.h"
#include "platform/imageblur.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <cstring>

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
void drawTrail(QPainter& p, const Polyline& line, double progress, double s, bool strong, bool thin)
{
    const double L = length(line);
    const double d = L * ease(progress);
    const double fade = progress <= 0.9 ? 1.0 : 1.0 - std::min(1.0, (progress - 0.9) / 0.1);
    const double d0 = std::max(0.0, d - Look::tail * s * (strong ? 1.0 : Look::echoTail) * fade);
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
        QRadialGradient dot(at, 2.6 * s);
        dot.setColorAt(0, alpha(Splash::line(), a));
        dot.setColorAt(1, Qt::transparent);
        p.setPen(Qt::NoPen);
        p.setBrush(dot);
        p.drawEllipse(at, 2.6 * s, 2.6 * s);
        p.setBrush(alpha(Qt::white, fade));
        p.drawEllipse(at, 0.8 * s, 0.8 * s);
    }
}
} // namespace

SplashScene::SplashScene()
{
    QSvgRenderer svg(QStringLiteral(":/splash/splash-mark.svg"));
    const QSize natural = svg.defaultSize().isValid() ? svg.defaultSize() : QSize(128, 64);
    m_logo = QImage(natural * 4, QImage::Format_ARGB32_Premultiplied);
    m_logo.fill(Qt::transparent);
    QPainter p(&m_logo);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p);
}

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

void SplashScene::paint(QPainter& painter, QSizeF area, double t)
{
    const double opacity = exitOpacity(t);
    if (opacity <= 0)
        return;
    if (opaqueAt(t)) {
        // Not yet scaled or faded: drawn straight, without the intermediate layer.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        paintCanvas(painter, area, t);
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
        paintCanvas(p, area, t);
        paintMark(p, area, t);
    }
    // The exit scales and fades the whole scene as one layer.
    painter.save();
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

void SplashScene::paintCanvas(QPainter& p, QSizeF area, double t)
{
    const double w = area.width(), h = area.height();
    const Board board = Board::cover(area);
    const QRectF all(0, 0, w, h);

    const double a = 1 - std::pow(1 - clamp01(t / 0.3), 3);
    const double g = clamp01((t - 0.76) / 0.4) * (1 - clamp01((t - 1.3) / 0.6));
    const double strength = (0.85 + 0.15 * g) * a, radius = (0.55 + 0.1 * g) * std::max(w, h);
    const bool linesDone = strongTrailsDone(t);
    const bool onBoard = fillBoard(p, area, strength, radius, linesDone);
    if (!onBoard) {
        p.fillRect(all, bgEdge());
        QRadialGradient glow(board.map(centre), radius);
        glow.setColorAt(0, alpha(bgCenter(), strength));
        glow.setColorAt(1, bgEdge());
        p.fillRect(all, glow);
        p.strokePath(grid(board, area), QPen(alpha(line(), Look::gridAlpha), Look::gridWidth));
    }
    const bool thinOnBoard = onBoard && linesDone;

    const auto& trails = Splash::trails();
    for (int pass = 0; pass < 2; ++pass) {
        const bool strong = pass == 0;
        for (int i = 0; i < trails.size(); ++i) {
            const double delay =
                strong ? delays()[i] : delays()[i] + Look::echoLag + Look::echoStep * (i % 3);
            const double progress = clamp01((t - delay) / Look::trailRun);
            if (progress <= 0)
                continue;
            // A finished trail draws nothing but its thin line: with that on the board, nothing.
            if (thinOnBoard && progress >= 1)
                continue;
            drawTrail(p, mapped(trails[i], board), progress, board.f, strong, !thinOnBoard);
        }
    }

    const double u = (t - 1.3) / 0.6;
    if (u > 0 && u < 1) {
        const double r = (12 + 60 * (1 - std::pow(1 - u, 3))) * board.f;
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(alpha(line(), 0.55 * (1 - u)), 2));
        p.drawEllipse(board.map(centre), r, r);
    }
}

bool SplashScene::fillBoard(QPainter& p, QSizeF area, double strength, double radius, bool trailLines)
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
    if (m_distanceSize != px) {
        m_distanceSize = px;
        m_mirrored = QSizeF(px) == area * dpr;
        const int rows = m_mirrored ? (px.height() + 1) / 2 : px.height();
        // Pixel centres' distances from the area's centre, in device pixels.
        const double cx = area.width() * dpr / 2, cy = area.height() * dpr / 2;
        m_distance.resize(qsizetype(px.width()) * rows);
        quint16* d = m_distance.data();
        for (int y = 0; y < rows; ++y) {
            const double dy = y + 0.5 - cy;
            for (int x = 0; x < px.width(); ++x) {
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
    prepareLines(area, dpr, trailLines);
    // The line colour at each coverage, premultiplied.
    QRgb lineAt[256];
    const QRgb lineColour = line().rgb();
    for (int c = 0; c < 256; ++c)
        lineAt[c] = qPremultiply(qRgba(qRed(lineColour), qGreen(lineColour), qBlue(lineColour), c));
    const quint16* d = m_distance.constData();
    const QRgb* colours = m_table.constData();
    const int rows = m_mirrored ? (px.height() + 1) / 2 : px.height();
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    auto* bits = reinterpret_cast<QRgb*>(image.bits());
    for (int y = 0; y < rows; ++y) {
        QRgb* row = bits + y * stride;
        for (int x = 0; x < px.width(); ++x)
            row[x] = colours[*d++];
        if (m_mirrored && px.height() - 1 - y != y)
            std::memcpy(bits + (px.height() - 1 - y) * stride, row, px.width() * sizeof(QRgb));
    }
    for (qsizetype i = 0; i < m_linePixels.size(); ++i) {
        QRgb& pixel = bits[m_linePixels[i].y() * stride + m_linePixels[i].x()];
        pixel = over(lineAt[m_lineCover[i]], pixel);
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
    m_linePixels.clear();
    m_lineCover.clear();
    for (int y = 0; y < px.height(); ++y) {
        const uchar* cover = m_lines.constScanLine(y);
        for (int x = 0; x < px.width(); ++x)
            if (cover[x]) {
                m_linePixels.append(QPoint(x, y));
                m_lineCover.append(cover[x]);
            }
    }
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
    const double bounce = 1 - std::cos(11 * m) * std::exp(-7 * m);
    const double appear = clamp01(m / 0.3);
    const double glow = appear * (1 - 0.5 * clamp01(2 * (t - 1.3)));
    const double scale = std::max(0.001, 0.4 + 0.6 * bounce);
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
