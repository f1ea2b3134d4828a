/*
 * Builds the three fixed palettes, picks one by its stored choice and blends two of them for a
 * transition. Each fixed palette is a local static, made on first use and handed out by reference,
 * so callers share one copy. mix returns a new value and leaves its inputs as they were.
 */
#include "quibpalette.h"

#include <algorithm>

namespace {
QColor rgb(double r, double g, double b, double a = 1.0)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

QColor hex(const char* text, double alpha = 1.0)
{
    QColor c(QString::fromLatin1(text));
    // Set after parsing, so it replaces any alpha the text itself gives.
    c.setAlphaF(float(alpha));
    return c;
}

// glassTint and glassEdge stay empty here, so quibGlassEffect gets no default tint or edge from
// this palette.
QuibPalette makeBrand()
{
    QuibPalette p;
    p.id = QStringLiteral("brand");
    p.dark = true;
    p.background = hex("#07100D");
    p.deep = rgb(0.02, 0.13, 0.09);
    p.aurora = rgb(0.02, 0.18, 0.16);
    p.brand = hex("#43DF76");
    p.emerald = rgb(0.11, 0.62, 0.43);
    p.emeraldStrong = rgb(0.07, 0.48, 0.33);
    p.orange = rgb(0.98, 0.62, 0.24);
    p.text = hex("#F0F7F3");
    p.hint = hex("#8FA39A");
    p.ink = Qt::white;
    p.glow = 1.0;
    p.vignette = 0.4;
    return p;
}

// The brand, emerald, orange and ink colours equal those of makeBrand, so a blend between the two
// leaves them steady.
QuibPalette makeNight()
{
    QuibPalette p;
    p.id = QStringLiteral("night");
    p.dark = true;
    p.background = hex("#0C0E10");
    p.deep = hex("#121518");
    p.aurora = hex("#1A2026");
    p.brand = hex("#43DF76");
    p.emerald = rgb(0.11, 0.62, 0.43);
    p.emeraldStrong = rgb(0.07, 0.48, 0.33);
    p.orange = rgb(0.98, 0.62, 0.24);
    p.text = hex("#F2F4F5");
    p.hint = hex("#959DA3");
    p.ink = Qt::white;
    p.glassTint = hex("#16191C", 0.35);
    p.glow = 0.35;
    p.vignette = 0.35;
    return p;
}

// The one light palette, and the only one with a glassEdge.
QuibPalette makeDay()
{
    QuibPalette p;
    p.id = QStringLiteral("day");
    p.dark = false;
    p.background = hex("#F4F5F7");
    p.deep = hex("#EDEFF2");
    p.aurora = hex("#E4E7EC");
    p.brand = hex("#16A452");
    p.emerald = hex("#0E8A5A");
    p.emeraldStrong = hex("#0E7C54");
    p.orange = hex("#D27400");
    p.text = hex("#111418");
    p.hint = hex("#5F6670");
    p.ink = Qt::black;
    p.glassTint = rgb(1, 1, 1, 0.9);
    p.glassEdge = rgb(0, 0, 0, 0.06);
    p.glow = 0.12;
    p.vignette = 0.0;
    return p;
}

QColor mixColor(const QColor& a, const QColor& b, double t)
{
    // Plain linear steps, alpha included: 0.2 to 0.6 at t = 0.25 gives 0.3. Nothing is clamped
    // here, so t has to be in [0, 1] already; mix sees to that.
    const auto lerp = [t](float x, float y) { return float(x + (y - x) * t); };
    return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()),
                            lerp(a.blueF(), b.blueF()), lerp(a.alphaF(), b.alphaF()));
}

// A missing optional colour fades as the other colour at zero opacity.
std::optional<QColor> mixOptional(const std::optional<QColor>& a, const std::optional<QColor>& b, double t)
{
    // This also guards the lines below, which read the other side when one is missing.
    if (!a && !b)
        return std::nullopt;
    // Each side is made only from the colour that is there: value_or's argument is built
    // even when it is not used.
    const QColor from = a ? *a : QColor(b->red(), b->green(), b->blue(), 0);
    // From white at 0.9 to no colour, t = 0.5 gives white at 0.45 rather than a grey.
    const QColor to = b ? *b : QColor(a->red(), a->green(), a->blue(), 0);
    // Returns b itself, so a missing colour ends as missing and not as a fully transparent one,
    // which would still count as set.
    if (t >= 1.0)
        return b;
    return mixColor(from, to, t);
}
} // namespace

const QuibPalette& QuibPalette::brandPalette()
{
    static const QuibPalette p = makeBrand();
    return p;
}

const QuibPalette& QuibPalette::night()
{
    static const QuibPalette p = makeNight();
    return p;
}

const QuibPalette& QuibPalette::day()
{
    static const QuibPalette p = makeDay();
    return p;
}

// The match is exact and case-sensitive, and any other string gives the brand palette. systemDark
// matters only for "auto".
const QuibPalette& QuibPalette::resolve(const QString& choice, bool systemDark)
{
    if (choice == QLatin1String("night"))
        return night();
    if (choice == QLatin1String("day"))
        return day();
    if (choice == QLatin1String("auto"))
        return systemDark ? night() : day();
    return brandPalette();
}

const QuibPalette& QuibPalette::initial(const QString& choice)
{
    return resolve(choice, true);
}

QuibPalette QuibPalette::mix(const QuibPalette& a, const QuibPalette& b, double t)
{
    // The finished blend is b itself, so it compares equal to b with no rounding left in the
    // colours.
    if (t >= 1.0)
        return b;
    t = std::max(0.0, t);
    // Starting from b takes its id and dark flag at once, even at t = 0 where the colours are
    // still a's. A field added to the struct behaves the same way until it is blended below.
    QuibPalette p = b;
    p.background = mixColor(a.background, b.background, t);
    p.deep = mixColor(a.deep, b.deep, t);
    p.aurora = mixColor(a.aurora, b.aurora, t);
    p.brand = mixColor(a.brand, b.brand, t);
    p.emerald = mixColor(a.emerald, b.emerald, t);
    p.emeraldStrong = mixColor(a.emeraldStrong, b.emeraldStrong, t);
    p.orange = mixColor(a.orange, b.orange, t);
    p.text = mixColor(a.text, b.text, t);
    p.hint = mixColor(a.hint, b.hint, t);
    p.ink = mixColor(a.ink, b.ink, t);
    p.glassTint = mixOptional(a.glassTint, b.glassTint, t);
    p.glassEdge = mixOptional(a.glassEdge, b.glassEdge, t);
    // From 1.0 to 0.35 at t = 0.5 this gives 0.675.
    p.glow = a.glow + (b.glow - a.glow) * t;
    p.vignette = a.vignette + (b.vignette - a.vignette) * t;
    return p;
}
