/*
 * Works out the switch's colours from the palette, the on flag and the accent, keeping no state
 * between calls. The tables give the looks for off and on, and ClassicSwitch blends the two with
 * mix and alpha during a change.
 */
#include "classiclook.h"

namespace ClassicColors {
QColor alpha(QColor c, double opacity)
{
    // Multiplies rather than replaces, so a translucent colour stays translucent: 0.5 at a factor
    // of 0.5 becomes 0.25.
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

// Blends all four channels, alpha included. Nothing is clamped here, so t must already lie between
// 0 and 1.
QColor mix(const QColor& a, const QColor& b, double t)
{
    const auto lerp = [t](float x, float y) { return x + (y - x) * float(t); };
    return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()),
                            lerp(a.blueF(), b.blueF()), lerp(a.alphaF(), b.alphaF()));
}

ClassicTrack track(const QuibPalette& p, bool on)
{
    if (p.dark)
        return on ? ClassicTrack{p.brand, alpha(p.brand, 0.7)}
                  : ClassicTrack{alpha(Qt::white, 0.08), alpha(Qt::white, 0.03)};
    return on ? ClassicTrack{QColor::fromRgbF(0.235f, 0.769f, 0.498f),
                             QColor::fromRgbF(0.169f, 0.667f, 0.42f)}
              : ClassicTrack{QColor::fromRgbF(0.949f, 0.957f, 0.969f),
                             QColor::fromRgbF(0.894f, 0.906f, 0.922f)};
}

ClassicEdge edge(const QuibPalette& p, bool on, const QColor& accent)
{
    if (p.dark)
        return {alpha(accent, 0.5), 1.5};
    if (on)
        return {alpha(p.brand, 0.35), 1};
    // Only an accent exactly equal to the palette's orange tints the light off outline.
    if (accent == p.orange)
        return {alpha(accent, 0.5), 1};
    return {alpha(Qt::black, 0.08), 1};
}

ClassicGlow glow(const QuibPalette& p, bool on, const QColor& accent, bool lite)
{
    if (lite)
        return {Qt::transparent, 0, 0};
    if (p.dark)
        return on ? ClassicGlow{alpha(accent, 0.55), 30, 0} : ClassicGlow{alpha(accent, 0.2), 12, 0};
    return on ? ClassicGlow{alpha(Qt::black, 0.25), 10, 4} : ClassicGlow{Qt::transparent, 12, 0};
}

QColor word(const QuibPalette& p, bool on)
{
    if (!on)
        return p.hint;
    return p.dark ? alpha(p.background, 0.85) : QColor(Qt::white);
}
} // namespace ClassicColors
