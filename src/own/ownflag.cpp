/*
 * Draws a server's badge in layers: a faint circle first, then either the rack glyph or the flag
 * on top. The globe emoji is the marker that selects the glyph; another string, even an empty one,
 * goes to the flag painter.
 */
#include "ownflag.h"

#include "design/controls/quibglyph.h"
#include "design/controls/quibtheme.h"
#include "design/kit/flagcircle.h"

#include <QPainter>

#include <cmath>

OwnFlag::OwnFlag(QString flag, double size, QWidget* parent)
    : QWidget(parent), m_flag(std::move(flag)), m_size(size)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
    QuibTheme::follow(this);
}

void OwnFlag::setFlag(const QString& flag)
{
    if (flag == m_flag)
        return;
    m_flag = flag;
    update();
}

bool OwnFlag::showsGlyph() const
{
    return m_flag == QStringLiteral("🌐");
}

QSize OwnFlag::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void OwnFlag::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QuibPalette& palette = QuibTheme::shared().palette();
    // The circle uses the exact size while the widget is rounded up: a size of 35.5 gives a 36
    // pixel widget. The glyph is centred in this box at half its side.
    const QRectF box(0, 0, m_size, m_size);
    QColor wash = palette.ink;
    wash.setAlphaF(float(m_look.wash));
    p.setPen(Qt::NoPen);
    p.setBrush(wash);
    p.drawEllipse(box);
    if (showsGlyph()) {
        const double g = m_size * m_look.glyphScale;
        QRectF glyph(0, 0, g, g);
        glyph.moveCenter(box.center());
        QuibGlyph(QStringLiteral("server.rack"), g).paint(p, glyph, palette.brand);
    } else {
        FlagCircle::paint(p, box, m_flag);
    }
}
