/*
 * Paints the journal as groups: a site row with a chevron and a summary, followed by its visit
 * rows, all on one rounded wash. No row paints the whole wash; paint() draws the slice that
 * belongs to the row and then hands the inner rectangle to paintSite() or paintVisit(). The space
 * between groups and below the last visit is part of the rows' own heights, so height() and
 * paint() have to agree on it. Both kinds of row build their second line from coloured pieces
 * through paintRun().
 */
#include "journalgroup.h"

#include "design/controls/quibfont.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibtheme.h"
#include "journalmodel.h"
#include "platform/bytes.h"
#include "routes.h"

#include <QPainter>
#include <QPainterPath>

namespace {
const QString dot = QStringLiteral(" · ");

// Draws texts one after the other on a line, each in its colour; the last one that
// does not fit is shortened.
void paintRun(QPainter& p, const QuibListText& texts, const QRect& rect, const QFont& font,
              const QList<std::pair<QString, QColor>>& parts)
{
    int x = rect.left();
    for (const auto& [text, color] : parts) {
        // QRect::right() is the last pixel inside, hence the + 1. A rectangle at 10 that is 100
        // wide has room for 100; once x has moved on by 40, 60 are left.
        const int room = rect.right() + 1 - x;
        if (room <= 0)
            break;
        p.setPen(color);
        x += texts.draw(p, QRect(x, rect.top(), room, rect.height()), font, text);
    }
}
} // namespace

int JournalRows::siteHeight() const
{
    // A negative value means not measured yet; later calls reuse the first sum.
    if (m_siteHeight < 0) {
        const QFontMetrics title(QuibFont::subheadline(QFont::DemiBold));
        const QFontMetrics caption(QuibFont::caption());
        m_siteHeight = 2 * m_look.sitePadY + title.height() + m_look.lineSpacing + caption.height();
    }
    return m_siteHeight;
}

int JournalRows::visitHeight() const
{
    if (m_visitHeight < 0)
        m_visitHeight = 2 * m_look.visitPadY + QFontMetrics(QuibFont::footnote()).height() +
                        m_look.lineSpacing + QFontMetrics(QuibFont::caption2()).height();
    return m_visitHeight;
}

int JournalRows::height(const QModelIndex& index, int) const
{
    const JournalRow& row = m_model.row(index.row());
    // The gap above a group belongs to its site row, except in the first group. paint() takes the
    // same gap off the top again.
    if (row.kind == JournalRow::Kind::site)
        return (row.firstGroup ? 0 : m_look.groupSpacing) + siteHeight();
    return visitHeight() + (row.lastInGroup ? m_look.visitsBottom : 0);
}

void JournalRows::paint(QPainter& p, const QRect& rect, const QModelIndex& index, State) const
{
    const JournalRow& row = m_model.row(index.row());
    const bool site = row.kind == JournalRow::Kind::site;
    const QRect body = rect.adjusted(0, site && !row.firstGroup ? m_look.groupSpacing : 0, 0, 0);

    // This row's slice of the group's rounded wash: the shape runs on past the row's
    // edges where the group goes on.
    const int reach = int(m_look.groupRadius) * 2;
    // The corners are pushed out of the clip where the group continues. An expanded site row is
    // extended downwards only and keeps its top corners, a middle visit is extended both ways and
    // shows none, and a site row that is also last in its group keeps all four.
    const QRectF shapeRect = QRectF(body).adjusted(0, site ? 0 : -reach, 0, row.lastInGroup ? 0 : reach);
    QColor wash = QuibTheme::shared().palette().ink;
    wash.setAlphaF(float(m_look.groupWash));
    QPainterPath shape;
    shape.addRoundedRect(shapeRect, m_look.groupRadius, m_look.groupRadius);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Inside the clip the list set: a row that is opening shows only its top part.
    p.setClipRect(body, Qt::IntersectClip);
    p.fillPath(shape, wash);
    // Drops the row's clip and the smoothing before the texts are drawn.
    p.restore();

    // paintSite() centres the chevron in the full height, so its padding is equal above and below.
    // paintVisit() places its lines from the top, so the bottom needs no inset and the extra space
    // of a last visit stays empty.
    if (site)
        paintSite(p, body.adjusted(m_look.sitePadX, m_look.sitePadY, -m_look.sitePadX, -m_look.sitePadY),
                  row);
    else
        paintVisit(p, body.adjusted(m_look.visitLead, m_look.visitPadY, -m_look.visitTrail, 0), row);
}

void JournalRows::paintSite(QPainter& p, const QRect& inner, const JournalRow& row) const
{
    const QuibPalette& palette = QuibTheme::shared().palette();
    p.setRenderHint(QPainter::Antialiasing);
    const QFont captionBold = QuibFont::caption(QFont::DemiBold);
    // pixelSize() is -1 for a font whose size was set in points; 12 is used then.
    const QuibGlyph chevron(row.expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                            captionBold.pixelSize() > 0 ? captionBold.pixelSize() : 12);
    chevron.paint(p, QRectF(inner.left(), inner.top(), m_look.chevronWidth, inner.height()), palette.hint);

    const int x = inner.left() + m_look.chevronWidth + m_look.siteSpacing;
    const int width = inner.right() + 1 - x;
    const QFont titleFont = QuibFont::subheadline(QFont::DemiBold);
    const QFontMetrics tm(titleFont);
    p.setPen(palette.text);
    m_text.draw(p, QRect(x, inner.top(), width, tm.height()), titleFont, JournalModel::rowTitle(row));
    const QFont caption = QuibFont::caption();
    const QRect line(x, inner.top() + tm.height() + m_look.lineSpacing, width,
                     QFontMetrics(caption).height());
    const SiteGrouping::Summary summary = m_model.summary(row);
    // Split in three so that the route alone takes its own colour. The separators go with the grey
    // pieces, and an empty tail adds none, so the line does not end in a dot.
    QList<std::pair<QString, QColor>> parts{{summary.lead + dot, palette.hint},
                                            {summary.route, summary.routeColor()}};
    if (!summary.tail.isEmpty())
        parts.append({dot + summary.tail, palette.hint});
    paintRun(p, m_text, line, caption, parts);
}

void JournalRows::paintVisit(QPainter& p, const QRect& inner, const JournalRow& row) const
{
    const QuibPalette& palette = QuibTheme::shared().palette();
    const SiteVisit& v = row.visit;
    const QFont titleFont = QuibFont::footnote();
    const QFont caption = QuibFont::caption2();
    const QFontMetrics tm(titleFont), cm(caption);
    const int width = std::max(0, inner.width());
    p.setPen(palette.text);
    m_text.draw(p, QRect(inner.left(), inner.top(), width, tm.height()), titleFont,
                JournalModel::rowTitle(row));
    QString lead;
    // Without a host the address is left out and the line starts at the colon.
    if (!v.host.isEmpty())
        lead += v.addr;
    lead += u':' + QString::number(v.port);
    if (v.network == QLatin1String("udp"))
        lead += QStringLiteral(" · UDP");
    QString tail = dot + QString::number(v.count) + dot + bytes(saturatingAdd(v.up, v.down));
    // The time is optional: a visit without one ends after the byte total, otherwise the local
    // time follows. A visit on port 443 counted 3 times thus reads as address and ":443", the
    // route, then "3", the bytes and the time, with dots between.
    if (v.last)
        tail += dot + v.last->toLocalTime().toString(QStringLiteral("HH:mm:ss"));
    paintRun(p, m_text,
             QRect(inner.left(), inner.top() + tm.height() + m_look.lineSpacing, width, cm.height()), caption,
             {{lead + dot, palette.hint},
              {Routes::journalLabel(v.route), Routes::color(v.route)},
              {tail, palette.hint}});
}
