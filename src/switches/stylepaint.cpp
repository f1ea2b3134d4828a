#include "stylepaint.h"

#include "design/controls/quibfont.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibglyph.h"
#include "softshadow.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace StylePaint {
QColor grey(double white, double opacity)
{
    return QColor::fromRgbF(float(white), float(white), float(white), float(opacity));
}

QColor alpha(QColor c, double opacity)
{
    c.setAlphaF(float(std::clamp(c.alphaF() * opacity, 0.0, 1.0)));
    return c;
}

void glass(QPainter& p, const QWidget* widget, const QPainterPath& shape, const QuibGlass& look)
{
    const QPainterPath inWidget = p.worldTransform().map(shape);
    p.save();
    p.resetTransform();
    quibGlassEffect(p, widget, inWidget, look);
    p.restore();
}

double lerp(double a, double b, double t)
{
    return a + (b - a) * t;
}

QColor mix(const QColor& a, const QColor& b, double t)
{
    const auto l = [t](float x, float y) { return float(std::clamp(x + (y - x) * t, 0.0, 1.0)); };
    return QColor::fromRgbF(l(a.redF(), b.redF()), l(a.greenF(), b.greenF()), l(a.blueF(), b.blueF()),
                            l(a.alphaF(), b.alphaF()));
}

QPainterPath capsule(const QRectF& r)
{
    QPainterPath path;
    const double radius = std::min(r.width(), r.height()) / 2;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QPainterPath circle(const QPointF& centre, double diameter)
{
    QPainterPath path;
    path.addEllipse(centre, diameter / 2, diameter / 2);
    return path;
}

QPainterPath rounded(const QRectF& r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

void glow(QPainter& p, const QString& key, const QPainterPath& shape, double radius, const QColor& color,
          double down)
{
    SoftShadow::paint(p, key, shape, radius, color, down);
}

ImageOutline::ImageOutline(const QImage& image)
{
    const QImage argb =
        image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_ARGB32
            ? image
            : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_rows.reserve(std::size_t(argb.height()));
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        int first = 0, last = argb.width() - 1;
        while (first <= last && qAlpha(line[first]) == 0)
            ++first;
        while (last >= first && qAlpha(line[last]) == 0)
            --last;
        m_rows.emplace_back(first, last);
    }
}

QRect ImageOutline::columns(int top, int bottom) const
{
    int first = std::numeric_limits<int>::max(), last = -1, firstRow = -1, lastRow = -1;
    for (int y = std::max(top, 0); y <= bottom && y < int(m_rows.size()); ++y) {
        const auto [from, to] = m_rows[std::size_t(y)];
        if (from > to)
            continue;
        first = std::min(first, from);
        last = std::max(last, to);
        if (firstRow < 0)
            firstRow = y;
        lastRow = y;
    }
    if (last < 0)
        return {};
    return QRect(QPoint(first, firstRow), QPoint(last, lastRow));
}

void drawImageInBands(QPainter& p, const QRectF& target, const QImage& image, const ImageOutline& outline)
{
    p.save();
    // A smoothed edge makes the rasteriser cut every row into several spans, and Qt hands
    // a fill of more than about a hundred spans to its thread pool in parts and waits for
    // them. The edge is clear, so without smoothing the pixels are the same, one span a row.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QTransform world = p.worldTransform();
    p.setWorldTransform(QTransform());
    if (p.deviceTransform().type() > QTransform::TxTranslate) {
        // Logical pixels are not device pixels: one piece.
        p.setWorldTransform(world);
        p.drawImage(target, image);
        p.restore();
        return;
    }
    // Bands of whole rows, each few enough spans to be filled inline; a row is in one band.
    constexpr int rows = 64;
    const QRect bounds = world.mapRect(target).toAlignedRect();
    // Image pixels to the painter's pixels, and back, for the outline.
    const QTransform fromImage = QTransform(target.width() / image.width(), 0, 0,
                                            target.height() / image.height(), target.left(), target.top()) *
                                 world;
    bool invertible = false;
    const QTransform toImage = fromImage.inverted(&invertible);
    const bool outlined = !outline.isNull() && invertible;
    for (int top = bounds.top(); top <= bounds.bottom(); top += rows) {
        QRect band(bounds.left(), top, bounds.width(), rows);
        if (outlined) {
            // The image rows this band samples, a row more each side for smoothing; and
            // the columns they use, a pixel more each side for the same reason.
            const QRectF from = toImage.mapRect(QRectF(band));
            const QRect used =
                outline.columns(int(std::floor(from.top())) - 1, int(std::ceil(from.bottom())) + 1);
            if (used.isEmpty())
                continue;
            const QRect reach = fromImage.mapRect(QRectF(used.adjusted(-1, -1, 2, 2))).toAlignedRect();
            band &= QRect(reach.left() - 1, band.top(), reach.width() + 2, band.height());
            if (band.isEmpty())
                continue;
        }
        p.save();
        p.setClipRect(band, Qt::IntersectClip);
        p.setWorldTransform(world);
        p.drawImage(target, image);
        p.restore();
    }
    p.restore();
}

void drawTurned(QPainter& p, const QImage& image, const QRectF& target, double degrees,
                const ImageOutline& outline)
{
    p.save();
    p.translate(target.center());
    p.rotate(degrees);
    drawImageInBands(p, QRectF(-target.width() / 2, -target.height() / 2, target.width(), target.height()),
                     image, outline);
    p.restore();
}

QFont font(double pixels, QFont::Weight weight, double letterSpacing)
{
    QFont f = QuibFont::make(pixels, weight);
    if (letterSpacing != 0.0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

void centredText(QPainter& p, const QPointF& centre, const QString& text, const QFont& font,
                 const QColor& color)
{
    const QFontMetricsF fm(font);
    // Letter spacing trails the last letter; leave it out of the centring.
    const double w = fm.horizontalAdvance(text) - font.letterSpacing();
    p.setFont(font);
    p.setPen(color);
    p.drawText(QPointF(centre.x() - w / 2, centre.y() + (fm.ascent() - fm.descent()) / 2), text);
}

void symbol(QPainter& p, const QString& name, double size, const QPointF& centre, const QColor& color)
{
    QuibGlyph(name, size).paint(p, QRectF(centre.x() - size, centre.y() - size / 2, 2 * size, size), color);
}
} // namespace StylePaint
