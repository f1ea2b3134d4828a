#pragma once
// The texts of a painted list's rows, shaped once: a row that is painted again (a change
// elsewhere, a scroll back, a search that keeps it) draws from glyphs laid out before
// instead of shaping its texts anew. Only the texts of rows recently painted are kept.

#include "platform/keptvalues.h"

#include <QFont>
#include <QStaticText>
#include <QString>

class QPainter;
class QRect;

class QuibListText final
{
public:
    // Texts are laid out for `painter`'s font; `capacity` is how many are kept.
    explicit QuibListText(int capacity = 600);

    // Draws `text` in `font` at the leading edge of `rect` (or the trailing one with
    // Qt::AlignRight), centred in its height, shortened with `elide` when it does not fit.
    // Returns the width drawn.
    int draw(QPainter& painter, const QRect& rect, const QFont& font, const QString& text,
             Qt::Alignment align = Qt::AlignLeft, Qt::TextElideMode elide = Qt::ElideRight) const;
    // The width `text` takes in `font`, unshortened.
    int width(const QFont& font, const QString& text) const;

private:
    struct Shaped
    {
        QStaticText text;
        int width = 0;
        int height = 0;
    };
    // The text in `font`; `room` >= 0 shortens it to fit.
    const Shaped& shaped(const QFont& font, const QString& text, int room, Qt::TextElideMode elide) const;

    // One per font, text and, for a shortened text, the room and how it is shortened.
    struct Key
    {
        QFont font;
        QString text;
        int room = -1;
        int elide = 0;
        bool operator==(const Key&) const = default;
        friend size_t qHash(const Key& k, size_t seed = 0)
        {
            return qHashMulti(seed, k.font, k.text, k.room, k.elide);
        }
    };
    mutable KeptValues<Key, Shaped> m_cache;
};
