#pragma once
// The colours and strengths of one look. Three fixed palettes exist; the theme
// holds the current one.

#include <QColor>
#include <QString>

#include <optional>

struct QuibPalette
{
    QString id;
    bool dark = true;
    QColor background;
    QColor deep;
    QColor aurora;
    QColor brand;
    QColor emerald;
    QColor emeraldStrong;
    QColor orange;
    QColor text;
    QColor hint;
    QColor ink;
    std::optional<QColor> glassTint;
    std::optional<QColor> glassEdge;
    double glow = 1.0;
    double vignette = 0.0;

    bool operator==(const QuibPalette&) const = default;

    static const QuibPalette& brandPalette();
    static const QuibPalette& night();
    static const QuibPalette& day();

    // The palette for a stored "theme" choice; "auto" follows the system.
    static const QuibPalette& resolve(const QString& choice, bool systemDark);
    // What a fresh theme starts with: like resolve, but "auto" is taken as dark
    // until the window is shown and knows the system's appearance.
    static const QuibPalette& initial(const QString& choice);

    // Colours part-way from a to b (t in [0, 1]); the names and flags are b's.
    static QuibPalette mix(const QuibPalette& a, const QuibPalette& b, double t);
};
