#pragma once
// Small drawing helpers the switch styles share.
#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>

#include <utility>
#include <vector>

class QImage;
class QPainter;
class QWidget;
struct QuibGlass;

namespace StylePaint {
// Where an image holds anything: per row, the first and last column with alpha above
// zero. Made once per image, it lets a draw leave out the clear parts of its rows.
class ImageOutline final
{
public:
    ImageOutline() = default;
    explicit ImageOutline(const QImage& image);
    bool isNull() const { return m_rows.empty(); }
    // What the rows from `top` to `bottom` hold: the columns and rows in use, in image
    // pixels; empty when they are clear.
    QRect columns(int top, int bottom) const;
    // What the whole image holds, in image pixels.
    QRect bounds() const { return columns(0, int(m_rows.size()) - 1); }

private:
    std::vector<std::pair<int, int>> m_rows; // first > last on a clear row
};

QColor grey(double white, double opacity = 1.0);
QColor alpha(QColor c, double opacity);
QColor mix(const QColor& a, const QColor& b, double t);
double lerp(double a, double b, double t);
QPainterPath capsule(const QRectF& r);
QPainterPath circle(const QPointF& centre, double diameter);
QPainterPath rounded(const QRectF& r, double radius);
// A glow (a shadow without offset) of `shape` in `color`; blurred masks and their
// tints are cached, so drawing one again costs one image blit.
void glow(QPainter& p, const QString& key, const QPainterPath& shape, double radius, const QColor& color,
          double down = 0.0);
// Draws `image` into `target` at the painter's transform, in bands of device rows. The
// image's outer pixel ring must be clear: its edge is drawn without smoothing. With the
// image's outline, each band covers only the columns its rows use.
void drawImageInBands(QPainter& p, const QRectF& target, const QImage& image,
                      const ImageOutline& outline = ImageOutline());
// The same, turned by `degrees` (clockwise) about the target's centre.
void drawTurned(QPainter& p, const QImage& image, const QRectF& target, double degrees,
                const ImageOutline& outline = ImageOutline());
// Glass in `shape`, given at the painter's transform (a style's zoomed or squashed
// drawing). Glass lays the backdrop under `widget` out in the widget's own pixels, so the
// shape is taken there first: drawn through the transform, the backdrop would be scaled
// off the spot it lies under, and cut where the widget reaches past the window.
void glass(QPainter& p, const QWidget* widget, const QPainterPath& shape, const QuibGlass& look);
// The system font at a size in logical pixels.
QFont font(double pixels, QFont::Weight weight, double letterSpacing = 0.0);
// Draws one line of text centred on `centre`.
void centredText(QPainter& p, const QPointF& centre, const QString& text, const QFont& font,
                 const QColor& color);
// A glyph of the given symbol centred on `centre`.
void symbol(QPainter& p, const QString& name, double size, const QPointF& centre, const QColor& color);
} // namespace StylePaint
