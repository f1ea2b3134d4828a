#pragma once
// The classic rocker's sizes and colour tables. Colours depend on the palette, the
// on flag and the accent; nothing here animates.
#include "design/controls/quibpalette.h"
#include <QColor>

struct ClassicLook
{
    double w = 300, h = 132;
    double inset = 9;      // knob to track edge
    double arcOutset = 5;  // pending arc beyond the knob's rim, by radius... h − 10 across
    double arcSweep = 0.3; // of the circle
    double arcWidth = 3;
    double arcSeconds = 1.1; // one turn, then one back
    double symbolSize = 40;
    double wordPixels = 30, wordSpacing = 4, wordPadding = 44;
    double wordBlur = 4;
    double glowMargin = 44; // room around the track for its shadow
    double knobShadowBlur = 6, knobShadowDown = 3, knobShadowOpacity = 0.12;
    double knobGradientRadius = 60;
    QColor knobDayRim = QColor::fromRgbF(0.914f, 0.925f, 0.937f);

    double knob() const { return h - 18; }
    double arcDiameter() const { return h - 10; }
    // The knob's leading edge: pending wins over on.
    double knobX(bool on, bool pending) const { return inset + (pending ? (w - h) / 2 : on ? (w - h) : 0.0); }
    bool operator==(const ClassicLook&) const = default;
};

struct ClassicTrack
{
    QColor from, to;
};

struct ClassicEdge
{
    QColor color;
    double width;
    bool operator==(const ClassicEdge&) const = default;
};

struct ClassicGlow
{
    QColor color;
    double radius;
    double down;
    bool operator==(const ClassicGlow&) const = default;
};

namespace ClassicColors {
ClassicTrack track(const QuibPalette& p, bool on);
ClassicEdge edge(const QuibPalette& p, bool on, const QColor& accent);
ClassicGlow glow(const QuibPalette& p, bool on, const QColor& accent, bool lite);
QColor word(const QuibPalette& p, bool on);
// Colour with an opacity factor applied.
QColor alpha(QColor c, double opacity);
QColor mix(const QColor& a, const QColor& b, double t);
} // namespace ClassicColors
