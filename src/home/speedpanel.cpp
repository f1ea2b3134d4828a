/*
 * Paints the download and upload rates, a shield and a chart of recent download rates. Model
 * signals lead to refresh(), which compares a snapshot of what would be shown with the last one,
 * does nothing if they are equal, and otherwise repaints the whole panel or just the part below
 * the titles. paintEvent() reads the model again and skips texts, shield and chart outside the
 * exposed area. rows() and shieldRect() serve painting, partial updates and accessibility alike,
 * so a change of layout belongs there.
 */
#include "speedpanel.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibtheme.h"
#include "design/controls/systemcolors.h"
#include "model/appmodel.h"
#include "platform/accessibility.h"
#include "platform/bytes.h"
#include "platform/sharedhelpers.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <limits>

// The two heights are measured from the font members, so the class has to declare the fonts before
// them: members are initialised in the order of declaration.
SpeedPanel::SpeedPanel(AppModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_titleFont(QuibFont::caption(QFont::Medium)),
      // The rate values: the title-3 size in the rounded face, semibold.
      m_rateFont(QuibFont::rounded(18, QFont::DemiBold)), m_titleHeight(QFontMetricsF(m_titleFont).height()),
      m_rateHeight(QFontMetricsF(m_rateFont).height())
{
    setAttribute(Qt::WA_TranslucentBackground);
    QuibTheme::follow(this);
    // Gives refresh() something to compare with. The column width is measured from the text just
    // stored, so the order matters.
    m_shown = shownNow();
    m_downColumn = downColumn(m_shown.down);
    connect(&model, &AppModel::downRateChanged, this, &SpeedPanel::refresh);
    connect(&model, &AppModel::upRateChanged, this, &SpeedPanel::refresh);
    connect(&model, &AppModel::downHistoryChanged, this, &SpeedPanel::refresh);
    connect(&model, &AppModel::statusChanged, this, &SpeedPanel::refresh);
    // The two rate columns (one element each) and the shield; the chart is not read.
    Accessibility::Description a11y;
    a11y.role = QAccessible::Grouping;
    a11y.name = [] { return QString(); };
    a11y.items = [this] { return accessibleItems(); };
    Accessibility::describe(this, a11y);
}

SpeedPanel::Shown SpeedPanel::shownNow() const
{
    const bool english = isEnglishUI();
    // Rates are kept as the texts on screen, not as numbers: 1000.2 and 1000.9 bytes per second
    // give the same text and cause no repaint by themselves.
    return {rateText(m_model.downRate(), english), rateText(m_model.upRate(), english),
            chartPoints(m_model.downHistory()), shieldShown()};
}

void SpeedPanel::refresh()
{
    Shown now = shownNow();
    if (now == m_shown)
        return;
    // The shield is an element of its own for assistive technology.
    const bool shieldChanged = now.shield != m_shown.shield;
    // Measuring text costs more than comparing it, so the old width is reused while the download
    // text stays the same.
    const double column = now.down == m_shown.down ? m_downColumn : downColumn(now.down);
    // New figures and a new chart leave the titles as they are, unless the up column moves
    // or the shield (which spans both rows) comes or goes.
    const bool whole = shieldChanged || column != m_downColumn;
    // Only now may the old snapshot go, since the comparisons above still needed it.
    m_shown = std::move(now);
    m_downColumn = column;
    if (whole) {
        update();
    } else {
        const double below = rows().figuresTop();
        // Rounded outward to whole pixels, so no partly covered row keeps old figures.
        update(QRectF(0, below, width(), height() - below).toAlignedRect());
    }
    // The shield is the only item that comes and goes; the two rate columns are always in the
    // list.
    if (shieldChanged)
        Accessibility::itemsChanged(this);
}

double SpeedPanel::downColumn(const QString& down) const
{
    // The floor of 80 keeps the upload column still while figures are short: texts 62 and 75 wide
    // both give 80, so refresh() can leave the titles alone.
    return std::max(QFontMetricsF(m_rateFont).horizontalAdvance(down), 80.0);
}

QRectF SpeedPanel::shieldRect(const Rows& r) const
{
    // Centred over the full height of title and figure, at the right edge of the inner area.
    return {r.inner.right() - m_look.shield, r.inner.top() + (r.rowHeight - m_look.shield) / 2, m_look.shield,
            m_look.shield};
}

SpeedPanel::Rows SpeedPanel::rows() const
{
    const QRectF inner = QRectF(rect()).adjusted(m_look.pad, m_look.pad, -m_look.pad, -m_look.pad);
    return {inner, m_titleHeight, m_titleHeight + m_look.rateSpacing + m_rateHeight};
}

QList<Accessibility::Item> SpeedPanel::accessibleItems() const
{
    const bool english = isEnglishUI();
    const Rows r = rows();
    const double downWidth = downColumn(rateText(m_model.downRate(), english));
    // The function serves any rate text, so the upload column gets its width, with the same floor,
    // from it too.
    const double upWidth = downColumn(rateText(m_model.upRate(), english));
    const auto column = [&](const QString& title, double rate, double x, double width) {
        Accessibility::Item item;
        item.name = L(title) + QStringLiteral(", ") + rateText(rate, english);
        item.rect = QRectF(x, r.inner.top(), width, r.rowHeight).toAlignedRect();
        return item;
    };
    QList<Accessibility::Item> items{
        column(QStringLiteral("Загрузка"), m_model.downRate(), r.inner.left(), downWidth),
        column(QStringLiteral("Отдача"), m_model.upRate(), r.inner.left() + downWidth + m_look.rowSpacing,
               upWidth)};
    if (shieldShown()) {
        Accessibility::Item shield;
        shield.role = QAccessible::Graphic;
        shield.name = L(QStringLiteral("Защита включена"));
        shield.rect = shieldRect(r).toAlignedRect();
        items << shield;
    }
    return items;
}

QList<double> SpeedPanel::chartPoints(const QList<double>& history)
{
    const SpeedPanelLook look;
    // The result is always look.points long, with the newest value last. A shorter history gets
    // zeros in front, so the chart grows in from the right; a longer one loses its oldest values.
    const qsizetype n = std::min<qsizetype>(look.points, history.size());
    QList<double> points(look.points - n, 0.0);
    points.append(history.mid(history.size() - n));
    return points;
}

double SpeedPanel::chartTop(const QList<double>& points)
{
    const SpeedPanelLook look;
    double top = 0;
    for (double v : points)
        top = std::max(top, v);
    // The floor sets the scale when traffic is idle or slight, so small rates do not fill the
    // chart and paintChart() does not divide by a peak of zero.
    return std::max(look.minTop, look.headroom * top);
}

QString SpeedPanel::rateText(double bytesPerSecond, bool english)
{
    // Rates outside the 64-bit range read as zero; smoothing never makes them.
    qint64 whole = 0;
    // Converting a double outside the range of qint64 is undefined, so NaN, infinities and
    // anything near 2^63 (about 9.22e18) are kept out before the cast.
    if (std::isfinite(bytesPerSecond) && std::abs(bytesPerSecond) < 9.2e18)
        whole = qint64(std::trunc(bytesPerSecond));
    return bytes(whole, english) + (english ? QStringLiteral("/s") : QStringLiteral("/с"));
}

bool SpeedPanel::shieldShown() const
{
    return m_model.status().killSwitch;
}

QSize SpeedPanel::sizeHint() const
{
    // Uses only the row height, which comes from the fonts and not from the widget's size, so the
    // hint holds before the first layout.
    return QSize(360,
                 int(std::ceil(2 * m_look.pad + rows().rowHeight + m_look.spacing + m_look.chartHeight)));
}

QSize SpeedPanel::minimumSizeHint() const
{
    return QSize(240, sizeHint().height());
}

void SpeedPanel::paintEvent(QPaintEvent* event)
{
    const QuibPalette& pal = QuibTheme::shared().palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card(rect());
    quibGlassEffect(p, this, quibRoundedRect(card, m_look.radius), QuibGlass{});
    const Rows r = rows();
    // A glyph's edge may reach a little past its box.
    const QRectF exposed = QRectF(event->rect()).adjusted(-2, -2, 2, 2);
    const QString down = rateText(m_model.downRate(), isEnglishUI());
    // The cached width belongs to the text of the last refresh(). If the model's rate now reads
    // differently, the column is measured again so that the upload figures start in the right
    // place.
    const double column = down == m_shown.down ? m_downColumn : downColumn(down);
    paintRate(p, r, exposed, r.inner.left(), QStringLiteral("Загрузка"), QStringLiteral("arrow.down"),
              m_model.downRate(), pal.brand);
    paintRate(p, r, exposed, r.inner.left() + column + m_look.rowSpacing, QStringLiteral("Отдача"),
              QStringLiteral("arrow.up"), m_model.upRate(), SystemColors::cyan());
    const QRectF shield = shieldRect(r);
    if (shieldShown() && shield.intersects(exposed))
        QuibGlyph(QStringLiteral("checkmark.shield.fill"), m_look.shield).paint(p, shield, pal.brand);
    const QRectF chart(r.inner.left(), r.inner.top() + r.rowHeight + m_look.spacing, r.inner.width(),
                       m_look.chartHeight);
    // The area is grown by the line width so that the curve's stroke at the edge counts as exposed
    // too.
    if (chart.adjusted(-m_look.lineWidth, -m_look.lineWidth, m_look.lineWidth, m_look.lineWidth)
            .intersects(exposed))
        paintChart(p, chart);
}

void SpeedPanel::paintRate(QPainter& p, const Rows& rows, const QRectF& exposed, double x,
                           const QString& title, const QString& symbol, double rate,
                           const QColor& color) const
{
    const double top = rows.inner.top(), h = rows.titleHeight;
    // Title and figure are tested apart, so an update below the titles redraws just the figure.
    // The 240 is a generous width for this test, not the size of the text.
    if (QRectF(x, top, 240, h).intersects(exposed)) {
        QuibGlyph(symbol, m_look.symbol)
            .paint(p, QRectF(x, top + (h - m_look.symbol) / 2, m_look.symbol, m_look.symbol), color);
        p.setFont(m_titleFont);
        p.setPen(color);
        p.drawText(QRectF(x + m_look.symbol + 4, top, 200, h), Qt::AlignLeft | Qt::AlignVCenter, L(title));
    }
    const double figureTop = rows.figuresTop() + m_look.rateSpacing;
    const QRectF figure(x, figureTop, 240, top + rows.rowHeight - figureTop);
    if (!figure.intersects(exposed))
        return;
    p.setFont(m_rateFont);
    p.setPen(QuibTheme::shared().palette().text);
    p.drawText(figure, Qt::AlignLeft | Qt::AlignVCenter, rateText(rate, isEnglishUI()));
}

void SpeedPanel::paintChart(QPainter& p, const QRectF& area) const
{
    const QuibPalette& pal = QuibTheme::shared().palette();
    const QList<double> points = chartPoints(m_model.downHistory());
    const double top = chartTop(points);
    // Half the line width on each side keeps the stroke inside the area when the curve runs along
    // the bottom or the top.
    const double inset = m_look.lineWidth / 2;
    const QRectF plot = area.adjusted(inset, inset, -inset, -inset);
    QList<QPointF> at;
    // Spreads the points evenly from edge to edge, which takes at least two of them. Screen y
    // grows downward, so heights are taken off the bottom: a value at half of top lands in the
    // middle.
    for (qsizetype i = 0; i < points.size(); ++i)
        at.append({plot.left() + plot.width() * double(i) / double(points.size() - 1),
                   plot.bottom() - plot.height() * std::clamp(points[i] / top, 0.0, 1.0)});
    // One smooth curve through the points (Catmull-Rom as cubic segments), shared by area and line.
    QPainterPath line(at.first());
    for (qsizetype i = 0; i + 1 < at.size(); ++i) {
        // At the ends the missing neighbour is replaced by the end point itself. Dividing by 6
        // puts the control points a third of the way along: with inner points 6 apart in x, c1
        // lies 2 right of p1 and c2 lies 2 left of p2.
        const QPointF p0 = at[std::max<qsizetype>(0, i - 1)], p1 = at[i], p2 = at[i + 1];
        const QPointF p3 = at[std::min<qsizetype>(at.size() - 1, i + 2)];
        QPointF c1 = p1 + (p2 - p0) / 6.0, c2 = p2 - (p3 - p1) / 6.0;
        // Keep the curve inside the plot so it never dips below zero.
        c1.setY(std::min(c1.y(), plot.bottom()));
        // Downward is larger, so min() is what stops a dip. A cubic segment stays within the hull
        // of its four points, so holding both control points at the bottom or above holds the
        // whole segment.
        c2.setY(std::min(c2.y(), plot.bottom()));
        line.cubicTo(c1, c2, p2);
    }
    // Only this copy is closed along the bottom. The line stays open, or its stroke would also run
    // down the sides and along the base.
    QPainterPath fill = line;
    fill.lineTo(at.last().x(), plot.bottom());
    fill.lineTo(at.first().x(), plot.bottom());
    fill.closeSubpath();
    // The gradient spans the plot, not the curve, so a given height has the same shade whatever
    // the traffic.
    QLinearGradient g(plot.topLeft(), plot.bottomLeft());
    QColor c = pal.brand;
    c.setAlphaF(float(m_look.fillTop));
    g.setColorAt(0, c);
    c.setAlphaF(float(m_look.fillBottom));
    g.setColorAt(1, c);
    p.fillPath(fill, g);
    // Stroked after the fill, so the line lies on top at full strength.
    p.setPen(QPen(pal.brand, m_look.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
}
