#pragma once
// A small icon named by its symbol name. The names in the house table draw our own
// images (resources/glyphs/quib-*.svg); every other name draws the matching icon of
// the Material Icons font. Glyphs take the colour they are painted with.

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

class QuibGlyph final
{
public:
    QuibGlyph(QString name, double size) : m_name(std::move(name)), m_size(size) {}

    const QString& name() const { return m_name; }
    double size() const { return m_size; }

    // The suffix of our own image for a symbol name (exact, case-sensitive).
    static std::optional<QString> imageSuffix(const QString& name);
    // The Material Icons ligature for a symbol name without an image of ours; empty when unknown.
    static QString ligature(const QString& name);
    // The resource path of an own image, ":/glyphs/quib-<suffix>.svg".
    static QString imagePath(const QString& suffix);

    bool hasOwnImage() const { return imageSuffix(m_name).has_value(); }
    // The font a fallback glyph is drawn with: 0.83 of the size, semibold.
    QFont fallbackFont() const;
    // Own images fill size × size; fallback glyphs take their natural width.
    QSizeF naturalSize() const;

    // Draws centred in `rect` in `color`.
    void paint(QPainter& painter, const QRectF& rect, const QColor& color) const;

private:
    QString m_name;
    double m_size;
};
