/*
 * Lays out row texts once and draws them from a cache. Both width() and draw() go through
 * shaped(), which builds an entry the first time a key is asked for.
 */
#include "quiblisttext.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>

QuibListText::QuibListText(int capacity) : m_cache(capacity) {}

const QuibListText::Shaped& QuibListText::shaped(const QFont& font, const QString& text, int room,
                                                 Qt::TextElideMode elide) const
{
    // Unshortened texts ignore the elide mode, so width() with ElideNone and draw() with
    // ElideRight share one entry.
    const Key key{font, text, room, room >= 0 ? int(elide) : 0};
    return m_cache.get(key, [&] {
        Shaped made;
        const QFontMetrics fm(font);
        made.text.setTextFormat(Qt::PlainText);
        made.text.setText(room >= 0 ? fm.elidedText(text, elide, room) : text);
        made.text.prepare(QTransform(), font);
        made.width = int(std::ceil(made.text.size().width()));
        made.height = fm.height();
        return made;
    });
}

int QuibListText::width(const QFont& font, const QString& text) const
{
    return shaped(font, text, -1, Qt::ElideNone).width;
}

int QuibListText::draw(QPainter& painter, const QRect& rect, const QFont& font, const QString& text,
                       Qt::Alignment align, Qt::TextElideMode elide) const
{
    const int room = std::max(0, rect.width());
    const Shaped* s = &shaped(font, text, -1, elide);
    if (s->width > room)
        s = &shaped(font, text, room, elide);
    if (s->text.text().isEmpty())
        return 0;
    // QRect::right() is left + width - 1, hence the + 1: for left 10, width 100 and a text 30
    // wide, x is 80 and the text ends at 110.
    const int x = align & Qt::AlignRight ? rect.right() + 1 - s->width : rect.left();
    const int y = rect.top() + (rect.height() - s->height) / 2;
    painter.setFont(font);
    painter.drawStaticText(QPoint(x, y), s->text);
    return s->width;
}
