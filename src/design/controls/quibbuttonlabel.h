#pragma once
// The label of a button: an optional glyph before an optional text, laid out in a
// font with a line limit. Shared by the glass, bar, plain and back buttons.

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

struct QuibButtonLabel
{
    QString text;
    QString symbol; // a glyph name, or empty

    static constexpr double symbolGap = 6.0;

    // The label's size in `font`, wrapping at maxWidth into at most maxLines lines.
    QSizeF measure(const QFont& font, int maxLines, double maxWidth) const;
    // Draws centred in rect; text past the last allowed line is cut with an ellipsis.
    void paint(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& color,
               int maxLines) const;

private:
    QSizeF measureAnew(const QFont& font, int maxLines, double maxWidth) const;
    double glyphSize(const QFont& font) const;
    QStringList lines(const QFont& font, int maxLines, double maxWidth) const;
};
