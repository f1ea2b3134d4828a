#include "journalgroup.h"

#include "design/controls/quibfont.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtheme.h"
#include "platform/bytes.h"
#include "routes.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
const QString dot = QStringLiteral(" · ");

// Draws texts one after the other on a line, each in its colour; the last one that
// does not fit is shortened.
void paintRun(QPainter& p, const QRect& rect, const QFont& font,
              const QList<std::pair<QString, QColor>>& parts)
{
    const QFontMetrics fm(font);
    p.setFont(font);
    int x = rect.left();
    for (const auto& [text, color] : parts) {
        const int room = rect.right() + 1 - x;
        if (room <= 0)
            break;
        const QString shown = fm.elidedText(text, Qt::ElideRight, room);
        p.setPen(color);
        p.drawText(QRect(x, rect.top(), room, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        x += fm.horizontalAdvance(shown);
    }
}

QString clock(const QDateTime& at)
{
    return at.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}
} // namespace

JournalGroup::JournalGroup(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_button = new QuibPlainButton(QString(), this);
    m_siteRow = new JournalSiteRow;
    m_button->setContent(m_siteRow);
    column->addWidget(m_button);
    m_visits = new JournalVisitList(this);
    m_visits->setContentsMargins(0, 0, 0, m_look.visitsBottom);
    m_visits->hide();
    column->addWidget(m_visits);
    connect(m_button, &QAbstractButton::clicked, this, [this] { Q_EMIT toggled(m_group.site); });
    connect(m_visits, &JournalVisitList::visitClicked, this, &JournalGroup::visitClicked);
    QuibTheme::follow(this);
}

bool JournalGroup::setGroup(const SiteGrouping::SiteGroup& group, bool expanded, bool english)
{
    if (m_set && group == m_group && expanded == m_expanded && english == m_english)
        return false;
    const bool visitsChanged = !m_set || group.visits != m_group.visits;
    m_set = true;
    m_group = group;
    m_expanded = expanded;
    m_english = english;
    m_siteRow->setContent(group.site, SiteGrouping::summary(group, english), expanded);
    m_visitsStale = m_visitsStale || visitsChanged;
    // A closed group orders its visits only when it is opened.
    if (expanded && m_visitsStale) {
        m_visits->setVisits(SiteGrouping::orderedVisits(group.visits));
        m_visitsStale = false;
    }
    m_visits->setVisible(expanded);
    return true;
}

QString JournalGroup::summaryText() const
{
    return SiteGrouping::summary(m_group, m_english).text();
}

void JournalGroup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor wash = QuibTheme::shared().palette().ink;
    wash.setAlphaF(float(m_look.groupWash));
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_look.groupRadius, m_look.groupRadius);
    p.fillPath(shape, wash);
}

// ---- site row -------------------------------------------------------------

JournalSiteRow::JournalSiteRow(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void JournalSiteRow::setContent(const QString& site, const SiteGrouping::Summary& summary, bool expanded)
{
    m_site = site;
    m_summary = summary;
    m_expanded = expanded;
    update();
}

QSize JournalSiteRow::sizeHint() const
{
    const QFontMetrics title(QuibFont::subheadline(QFont::DemiBold));
    const QFontMetrics caption(QuibFont::caption());
    return {200, 2 * m_look.sitePadY + title.height() + m_look.lineSpacing + caption.height()};
}

void JournalSiteRow::paintEvent(QPaintEvent*)
{
    const QuibPalette& palette = QuibTheme::shared().palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect inner = rect().adjusted(m_look.sitePadX, m_look.sitePadY, -m_look.sitePadX, -m_look.sitePadY);
    const QFont captionBold = QuibFont::caption(QFont::DemiBold);
    const QuibGlyph chevron(m_expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                            captionBold.pixelSize() > 0 ? captionBold.pixelSize() : 12);
    chevron.paint(p, QRectF(inner.left(), inner.top(), m_look.chevronWidth, inner.height()), palette.hint);

    const int x = inner.left() + m_look.chevronWidth + m_look.siteSpacing;
    const int width = inner.right() + 1 - x;
    const QFont titleFont = QuibFont::subheadline(QFont::DemiBold);
    const QFontMetrics tm(titleFont);
    p.setFont(titleFont);
    p.setPen(palette.text);
    p.drawText(QRect(x, inner.top(), width, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(m_site, Qt::ElideRight, width));
    const QFont caption = QuibFont::caption();
    const QRect line(x, inner.top() + tm.height() + m_look.lineSpacing, width,
                     QFontMetrics(caption).height());
    QList<std::pair<QString, QColor>> parts{{m_summary.lead + dot, palette.hint},
                                            {m_summary.route, m_summary.routeColor()}};
    if (!m_summary.tail.isEmpty())
        parts.append({dot + m_summary.tail, palette.hint});
    paintRun(p, line, caption, parts);
}

// ---- visit rows -----------------------------------------------------------

JournalVisitList::JournalVisitList(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void JournalVisitList::setVisits(QList<SiteVisit> visits)
{
    m_visits = std::move(visits);
    updateGeometry();
    update();
}

int JournalVisitList::rowHeight() const
{
    return 2 * m_look.visitPadY + QFontMetrics(QuibFont::footnote()).height() + m_look.lineSpacing +
           QFontMetrics(QuibFont::caption2()).height();
}

QSize JournalVisitList::sizeHint() const
{
    return {200, int(m_visits.size()) * rowHeight() + contentsMargins().bottom()};
}

QString JournalVisitList::detail(const SiteVisit& v)
{
    QString out;
    if (!v.host.isEmpty())
        out += v.addr;
    out += u':' + QString::number(v.port);
    if (v.network == QLatin1String("udp"))
        out += QStringLiteral(" · UDP");
    out += dot + Routes::journalLabel(v.route) + dot + QString::number(v.count) + dot +
           bytes(saturatingAdd(v.up, v.down));
    if (v.last)
        out += dot + clock(*v.last);
    return out;
}

void JournalVisitList::paintEvent(QPaintEvent* event)
{
    const QuibPalette& palette = QuibTheme::shared().palette();
    QPainter p(this);
    const int h = rowHeight();
    if (h <= 0 || m_visits.isEmpty())
        return;
    const QFont titleFont = QuibFont::footnote();
    const QFont caption = QuibFont::caption2();
    const QFontMetrics tm(titleFont), cm(caption);
    const int first = std::max(0, event->rect().top() / h);
    const int last = std::min(int(m_visits.size()) - 1, event->rect().bottom() / h);
    const int width = std::max(0, this->width() - m_look.visitLead - m_look.visitTrail);
    for (int i = first; i <= last; ++i) {
        const SiteVisit& v = m_visits.at(i);
        const int top = i * h + m_look.visitPadY;
        p.setFont(titleFont);
        p.setPen(palette.text);
        p.drawText(QRect(m_look.visitLead, top, width, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   tm.elidedText(v.host.isEmpty() ? v.addr : v.host, Qt::ElideRight, width));
        QString lead;
        if (!v.host.isEmpty())
            lead += v.addr;
        lead += u':' + QString::number(v.port);
        if (v.network == QLatin1String("udp"))
            lead += QStringLiteral(" · UDP");
        QString tail = dot + QString::number(v.count) + dot + bytes(saturatingAdd(v.up, v.down));
        if (v.last)
            tail += dot + clock(*v.last);
        paintRun(p, QRect(m_look.visitLead, top + tm.height() + m_look.lineSpacing, width, cm.height()),
                 caption,
                 {{lead + dot, palette.hint},
                  {Routes::journalLabel(v.route), Routes::color(v.route)},
                  {tail, palette.hint}});
    }
}

void JournalVisitList::mouseReleaseEvent(QMouseEvent* event)
{
    const int h = rowHeight();
    if (event->button() != Qt::LeftButton || h <= 0 || !rect().contains(event->position().toPoint()))
        return;
    const int i = int(event->position().y()) / h;
    if (i >= 0 && i < m_visits.size())
        Q_EMIT visitClicked(m_visits.at(i));
}
