/*
 * Mixes two colours and scales a colour's alpha, keeping no state. One mix works on the stored
 * channels; the other decodes them to linear light, mixes in a perceptual space and encodes again.
 */
#include "colorblend.h"

#include <algorithm>
#include <cmath>

// Colour is not weighted by alpha, so a transparent end still lends its own: transparent black to
// opaque white at 0.5 gives mid grey at half alpha.
QColor colorBlend(const QColor& a, const QColor& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    const auto at = [t](float x, float y) { return x + (y - x) * float(t); };
    return QColor::fromRgbF(at(a.redF(), b.redF()), at(a.greenF(), b.greenF()), at(a.blueF(), b.blueF()),
                            at(a.alphaF(), b.alphaF()));
}

QColor perceptualBlend(const QColor& a, const QColor& b, double t)
{
    // The ends skip the round trip, whose powers and cube roots would round a colour that must
    // come back exact.
    if (t <= 0.0)
        return a;
    if (t >= 1.0)
        return b;
    struct Lab
    {
        double l, m, s;
    };
    const auto toLinear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const auto toGamma = [](double c) {
        // A mix of two displayable colours can land slightly outside the displayable range.
        c = std::clamp(c, 0.0, 1.0);
        return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    };
    const auto toLab = [&](const QColor& c) {
        const double r = toLinear(c.redF()), g = toLinear(c.greenF()), bl = toLinear(c.blueF());
        const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * bl);
        const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * bl);
        const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * bl);
        return Lab{0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
                   1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
                   0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
    };
    const Lab x = toLab(a), y = toLab(b);
    const Lab z{x.l + (y.l - x.l) * t, x.m + (y.m - x.m) * t, x.s + (y.s - x.s) * t};
    // Cubing undoes the cube roots taken in toLab, giving linear values again.
    const double l = std::pow(z.l + 0.3963377774 * z.m + 0.2158037573 * z.s, 3);
    const double m = std::pow(z.l - 0.1055613458 * z.m - 0.0638541728 * z.s, 3);
    const double s = std::pow(z.l - 0.0894841775 * z.m - 1.2914855480 * z.s, 3);
    QColor out;
    out.setRgbF(float(toGamma(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s)),
                float(toGamma(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s)),
                float(toGamma(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s)),
                float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
    return out;
}

QColor withOpacity(QColor c, double opacity)
{
    // Multiplies the alpha already there: 0.5 at opacity 0.5 gives 0.25.
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}
