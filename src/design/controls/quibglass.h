#pragma once
// The glass card effect every card, capsule and glass button is drawn with. The
// palette decides the default tint and the hairline edge.

#include <QColor>
#include <QPainterPath>
#include <QRectF>

#include <optional>

class QPainter;
class QWidget;

struct QuibGlass
{
    std::optional<QColor> tint; // none: the palette's glass tint
    bool interactive = false;   // reacts to the pointer (buttons)
};

// Paints glass in `shape` (widget coordinates); `hovered` lifts interactive glass.
void quibGlassEffect(QPainter& painter, const QWidget* widget, const QPainterPath& shape,
                     const QuibGlass& glass, bool hovered = false);

// The shapes glass comes in.
QPainterPath quibCapsule(const QRectF& rect);
// The keyboard focus mark of the glass and bar buttons: a 2-pt brand outline of their
// capsule, inside it.
void quibFocusCapsule(QPainter& painter, const QRectF& rect);
QPainterPath quibRoundedRect(const QRectF& rect, double radius);
