/*
 * Paints the window's background from a finished picture and decides when a new one is needed.
 * Setters, resizes and theme changes go through rebuild() to realize(), which takes the picture
 * from a process-wide cache or renders it, sets up the cross-fade and registers the result for the
 * glass. paintEvent() then only draws the current picture, over the previous one while a fade
 * runs. The cache and the render counter are shared by the process without a lock, so this code
 * belongs on the GUI thread.
 */
#include "backdrop.h"

#include "design/backdrop/backdropmesh.h"
#include "design/backdrop/splash.h"
#include "design/controls/quibtheme.h"
#include "design/motion/quibmotion.h"
#include "platform/glassbackdrop.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <list>

namespace {
struct Look
{
    static constexpr double phase = 4; // the mesh's fixed phase
    // With 0.18 the movable mesh points stay between 0.32 and 0.68 on their axes, so they cannot
    // cross the fixed outer ones.
    static constexpr double sway = 0.18;
    static constexpr double brandGlow = 0.28, accentGlow = 0.32, strongGlow = 0.55, deepBottom = 0.9;
    static constexpr double vignetteInner = 120, vignetteOuter = 620;
    static constexpr double gridDark = 0.025, gridLight = 0.035, gridWidth = 0.5;
    static constexpr double routeAlpha = 0.05, routeWidth = 1;
    // The mesh is smooth: computing it at a quarter of the size loses nothing.
    static constexpr int meshDownscale = 4;
    static constexpr double springResponse = 0.8, springDamping = 1.0;
    static constexpr std::size_t keptImages = 8;
};

// Counts calls of render(), including direct ones; a cache hit leaves it alone.
quint64 renders = 0;

struct Cached
{
    QString key;
    QImage image;
};

// Most recently used first. A list lets realize() move a hit to the front without touching the
// other entries.
std::list<Cached>& cache()
{
    static std::list<Cached> list;
    return list;
}

// Scales the colour's own alpha instead of replacing it: alpha 0.5 with a = 0.28 gives 0.14.
QColor withAlpha(QColor c, double a)
{
    c.setAlphaF(float(std::clamp(a * c.alphaF(), 0.0, 1.0)));
    return c;
}

// Corners are fixed and the middle points of the edges slide only along their own edge, so the
// outline stays the full unit square. The centre moves both ways. At phase 4 the top middle point
// lies at 0.5 + 0.18 * sin(0.52), about 0.589.
BackdropMesh mesh(const QuibPalette& p, const QColor& accent, bool strong)
{
    const double T = Look::phase, k = Look::sway;
    const auto f = [](double v) { return double(float(v)); }; // single precision, as specified
    BackdropMesh m;
    m.points = {QPointF(0, 0),
                QPointF(f(0.5 + k * std::sin(0.13 * T)), 0),
                QPointF(1, 0),
                QPointF(0, f(0.5 + k * std::sin(0.11 * T + 1))),
                QPointF(f(0.5 + k * std::sin(0.17 * T + 2)), f(0.5 + k * std::sin(0.09 * T + 3))),
                QPointF(1, f(0.5 + k * std::sin(0.12 * T + 4))),
                QPointF(0, 1),
                QPointF(f(0.5 + k * std::sin(0.10 * T + 5)), 1),
                QPointF(1, 1)};
    // Same order as the points, row by row from the top left; the fifth entry is the centre, where
    // the accent glows.
    m.colors = {p.deep,
                withAlpha(p.brand, Look::brandGlow * p.glow),
                p.deep,
                p.background,
                withAlpha(accent, (strong ? Look::strongGlow : Look::accentGlow) * p.glow),
                p.aurora,
                p.background,
                withAlpha(p.deep, Look::deepBottom),
                p.background};
    return m;
}
} // namespace

Backdrop::Backdrop(QColor accent, bool strong, QWidget* parent)
    : QWidget(parent), m_accent(accent), m_strong(strong), m_paletteId(QuibTheme::shared().target().id)
{
    // Qt no longer clears the area before a paint, so paintEvent() has to cover the whole region
    // it is given.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_fade.setCallback([this] {
        // Once the fade has ended, the old picture is no longer drawn and its memory can go.
        if (!m_fade.animating())
            m_previous = QImage();
        update();
    });
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, [this] {
        const QuibTheme& theme = QuibTheme::shared();
        // The signal can arrive with the target unchanged; only a new target id calls for a new
        // picture.
        if (theme.target().id == m_paletteId)
            return;
        // Id and accent are set before rebuild() because key() and render() read them. The accent
        // is assigned directly: setAccent() would start a rebuild of its own with the spring
        // timing.
        m_paletteId = theme.target().id;
        if (m_accentRule)
            m_accent = m_accentRule(theme.target());
        // A theme that cross-fades takes the backdrop with it; a jump jumps.
        rebuild(!(theme.palette() == theme.target()), QuibMotion::themeFade());
    });
}

quint64 Backdrop::renderCount()
{
    return renders;
}

void Backdrop::setAccent(const QColor& accent)
{
    if (accent == m_accent)
        return;
    m_accent = accent;
    rebuild(true, QuibTiming::spring(Look::springResponse, Look::springDamping));
}

void Backdrop::setAccentRule(std::function<QColor(const QuibPalette&)> rule)
{
    // Takes effect at the next change of theme; the present accent stays until then. From there on
    // the rule overwrites whatever setAccent() chose.
    m_accentRule = std::move(rule);
}

void Backdrop::setStrong(bool strong)
{
    if (strong == m_strong)
        return;
    m_strong = strong;
    rebuild(true, QuibTiming::spring(Look::springResponse, Look::springDamping));
}

// Names the look for the cache and for the glass. Size is left out, so realize() compares it
// separately. Any new input of render() must be added here, or the cache would hand out a picture
// made for other values. HexArgb keeps accents apart that differ only in alpha.
QString Backdrop::key() const
{
    return QStringLiteral("backdrop|%1|%2|%3")
        .arg(m_paletteId, m_accent.name(QColor::HexArgb),
             m_strong ? QStringLiteral("strong") : QStringLiteral("soft"));
}

void Backdrop::resizeEvent(QResizeEvent*)
{
    // No fade: the old picture has another size and realize() could not blend the two.
    rebuild(false, QuibMotion::themeFade());
}

void Backdrop::rebuild(bool crossFade, const QuibTiming& timing)
{
    // Not yet seen: the first paint (or prepare()) renders whatever the look is by then.
    if (m_image.isNull()) {
        update();
        return;
    }
    realize(crossFade, timing, true);
}

void Backdrop::prepare()
{
    if (m_image.isNull())
        realize(false, QuibMotion::themeFade(), true);
}

void Backdrop::realize(bool crossFade, const QuibTiming& timing, bool repaint)
{
    // Without an area m_image stays as it is; if still null, a later paint or prepare() tries
    // again.
    if (width() <= 0 || height() <= 0)
        return;
    const qreal dpr = devicePixelRatioF();
    // Rounded up so that the picture covers the last partial pixel: 101 wide at a ratio of 1.5 is
    // 151.5, hence 152.
    const QSize px(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    const QString k = key();
    QImage next;
    auto& entries = cache();
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const Cached& c) { return c.key == k && c.image.size() == px; });
    if (it != entries.end()) {
        next = it->image;
        entries.splice(entries.begin(), entries, it);
    } else {
        // The target palette, not the one shown part-way through a theme's fade: the key carries
        // the target's id, and mid-fade colours must not be cached under it.
        const QuibPalette* palette = &QuibTheme::shared().target();
        next = render(px, *palette, m_accent, m_strong);
        // Set only after rendering, since render() works in raw pixels.
        next.setDevicePixelRatio(dpr);
        entries.push_front({k, next});
        // Dropping the oldest entry does not harm a backdrop still showing it: QImage shares its
        // data and m_image holds its own reference.
        if (entries.size() > Look::keptImages)
            entries.pop_back();
    }
    if (crossFade && !m_image.isNull() && m_image.size() == next.size()) {
        // What is on screen now (perhaps itself mid-fade) is where the new fade starts.
        QImage from = m_image;
        if (!m_previous.isNull() && m_fade.animating()) {
            // Freezes the same blend that paintEvent() shows. At a fade of 0.4 this is 60% of the
            // old picture and 40% of the current one, so the new fade starts without a visible
            // jump.
            from = m_previous.copy();
            QPainter p(&from);
            p.setOpacity(m_fade.value());
            p.drawImage(QPointF(0, 0), m_image);
        }
        m_previous = from;
        m_image = next;
        m_fade.jumpTo(0.0);
        m_fade.animateTo(1.0, timing);
    } else {
        // With no previous picture and the fade at 1, paintEvent() draws the new one alone.
        m_previous = QImage();
        m_image = next;
        m_fade.jumpTo(1.0);
    }
    GlassBackdrop::set(this, m_image, k, repaint);
    if (repaint)
        update();
}

QImage Backdrop::render(QSize pixels, const QuibPalette& p, const QColor& accent, bool strong)
{
    ++renders;
    // Rounded up, so that even a tiny picture keeps at least one mesh pixel: 1001 wide gives 1004
    // / 4 = 251.
    const QSize small((pixels.width() + Look::meshDownscale - 1) / Look::meshDownscale,
                      (pixels.height() + Look::meshDownscale - 1) / Look::meshDownscale);
    const QImage meshImage = mesh(p, accent, strong).render(small, p.background);
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(out.rect()), meshImage);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF all(out.rect());
    const QPointF c = all.center();
    if (p.vignette > 0) {
        // The radii are in picture pixels. It is clear up to 120 / 620, about 0.19 of the radius,
        // and beyond 620 the gradient holds its last colour.
        QRadialGradient v(c, Look::vignetteOuter);
        v.setColorAt(Look::vignetteInner / Look::vignetteOuter, Qt::transparent);
        v.setColorAt(1, QColor::fromRgbF(0, 0, 0, float(p.vignette)));
        painter.fillRect(all, v);
    }

    // Grid and routes are placed through the same board, which keeps them in register.
    const Splash::Board board = Splash::Board::cover(all.size());
    QColor gridColor = p.ink;
    gridColor.setAlphaF(float(p.dark ? Look::gridDark : Look::gridLight));
    painter.strokePath(Splash::grid(board, all.size()), QPen(gridColor, Look::gridWidth));
    QColor routeColor = Splash::line();
    routeColor.setAlphaF(float(Look::routeAlpha));
    QPen routePen(routeColor, Look::routeWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    routePen.setMiterLimit(10);
    for (const Splash::Polyline& route : Splash::routes()) {
        QPainterPath path;
        path.moveTo(board.map(route.first()));
        for (int i = 1; i < route.size(); ++i)
            path.lineTo(board.map(route[i]));
        painter.strokePath(path, routePen);
    }
    return out;
}

void Backdrop::paintEvent(QPaintEvent* event)
{
    // Inside a paint the glass above is painted next anyway: no second repaint for it.
    if (m_image.isNull())
        realize(false, QuibMotion::themeFade(), false);
    QPainter p(this);
    // Still null if there was no area to render for; the region is filled all the same, as an
    // opaque widget must do.
    if (m_image.isNull()) {
        p.fillRect(event->rect(), QuibTheme::shared().palette().background);
        return;
    }
    const bool fading = !m_previous.isNull() && m_fade.animating();
    // A rectangle at a time: under a clip of several rectangles the rasteriser blends an
    // image through its span pipeline and hands anything taller than about a hundred rows
    // to the thread pool; under one rectangle it copies the rows inline.
    for (const QRect& r : event->region()) {
        // Replaces the clip of the round before. The pictures are drawn at full size each time,
        // and the clip picks out the part.
        p.setClipRect(r);
        if (fading) {
            // The round before left the fade's opacity set; the old picture has to go down solid
            // first.
            p.setOpacity(1);
            p.drawImage(QRectF(rect()), m_previous);
            p.setOpacity(m_fade.value());
        }
        p.drawImage(QRectF(rect()), m_image);
    }
}
