/*
 * Builds the application's fonts from a table of pixel sizes: each named style passes its size and
 * the caller's weight to make. The rounded face has its own path, with whole pixel sizes and a
 * text substitution to apply before drawing.
 */
#include "quibfont.h"

#include <QString>

namespace {
// A heavy rounded face with the usual Cyrillic forms (fonts-nanum, fonts-nanum-extra:
// Regular, Bold and ExtraBold).
constexpr const char* roundedFamily = "NanumSquareRound";

struct Sizes
{
    // These are pixels, not points; make converts them, so 15 becomes 11.25 pt.
    static constexpr double title2 = 21, title3 = 18, headline = 16, body = 15, callout = 14.5,
                            subheadline = 14, footnote = 12.5, caption = 12, caption2 = 11;
};
} // namespace

QFont QuibFont::make(double pixels, QFont::Weight weight)
{
    QFont font(QStringLiteral("Inter"));
    // Point sizes keep fractions; at the reference 96 dpi one pixel is 0.75 pt.
    font.setPointSizeF(pixels * 0.75);
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QFont QuibFont::rounded(double pixels, QFont::Weight weight)
{
    QFont font(QString::fromLatin1(roundedFamily));
    // setPixelSize takes an int, so 20.9 becomes 20, and a size below 1 would become 0, which Qt
    // rejects. Unlike the point sizes in make, this does not follow the screen's logical DPI.
    font.setPixelSize(int(pixels));
    font.setWeight(weight);
    return font;
}

QString QuibFont::roundedText(const QString& text)
{
    // replace edits in place, so it works on a copy and the caller's text stays as it was.
    QString out = text;
    return out.replace(QChar(0x2026), QStringLiteral("..."));
}

QFont QuibFont::title2(QFont::Weight w)
{
    return make(Sizes::title2, w);
}
QFont QuibFont::title3(QFont::Weight w)
{
    return make(Sizes::title3, w);
}
QFont QuibFont::headline(QFont::Weight w)
{
    return make(Sizes::headline, w);
}
QFont QuibFont::body(QFont::Weight w)
{
    return make(Sizes::body, w);
}
// At 14.5 pixels this comes to 10.875 pt, a size that whole pixels could not express.
QFont QuibFont::callout(QFont::Weight w)
{
    return make(Sizes::callout, w);
}
QFont QuibFont::subheadline(QFont::Weight w)
{
    return make(Sizes::subheadline, w);
}
QFont QuibFont::footnote(QFont::Weight w)
{
    return make(Sizes::footnote, w);
}
QFont QuibFont::caption(QFont::Weight w)
{
    return make(Sizes::caption, w);
}
QFont QuibFont::caption2(QFont::Weight w)
{
    return make(Sizes::caption2, w);
}
