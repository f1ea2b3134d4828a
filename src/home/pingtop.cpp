/*
 * Draws and operates a card of the fastest answering server groups, one row each under a header
 * with the answer count. Painting, sizing, hit testing, keyboard and accessibility each call
 * best() afresh, so a row index only has meaning against the current list. Model signals lead to
 * refresh(), which sets visibility, keeps the focused row in range and asks for a new layout and
 * paint. Mouse, keys and accessibility presses all end in choose(), which writes the model's
 * selection.
 */
#include "pingtop.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtheme.h"
#include "design/kit/flagdot.h"
#include "design/kit/pingbadge.h"
#include "model/appmodel.h"
#include "model/countries.h"
#include "model/servergroups.h"
#include "platform/accessibility.h"
#include "platform/desktopprobes.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

PingTop::PingTop(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    QuibTheme::follow(this);
    for (auto& v : m_rise)
        v.setCallback([this] { update(); });
    connect(&model, &AppModel::probeChanged, this, &PingTop::refresh);
    connect(&model, &AppModel::sortedGroupsChanged, this, &PingTop::refresh);
    connect(&model, &AppModel::probingChanged, this, &PingTop::refresh);
    connect(&model, &AppModel::profilesChanged, this, &PingTop::refresh);
    connect(&model, &AppModel::selectedChanged, this, &PingTop::refresh);
    // The header's two texts, then one button per row; flags are not read.
    Accessibility::Description a11y;
    a11y.role = QAccessible::Grouping;
    // The keyboard stops here: the list reads under its heading.
    a11y.name = [] { return L(QStringLiteral("Быстрее всего сейчас")); };
    a11y.items = [this] { return accessibleItems(); };
    // Items 0 and 1 are the header's texts, so item 3 is row 1. Pressing a header text gives a
    // negative row, which choose() ignores.
    a11y.pressItem = [this](int index) { choose(index - 2); };
    Accessibility::describe(this, a11y);
    // Each row is reached by Tab on its own.
    setFocusPolicy(Qt::TabFocus);
    refresh();
}

QList<Accessibility::Item> PingTop::accessibleItems() const
{
    const QFont head = QuibFont::caption(QFont::DemiBold);
    // Both header texts report this one rectangle, because they are painted into the same line,
    // one left and one right aligned.
    const QRect header = QRectF(m_look.headerPadX, m_look.headerTop, width() - 2 * m_look.headerPadX,
                                QFontMetricsF(head).height())
                             .toAlignedRect();
    Accessibility::Item title;
    title.name = L(QStringLiteral("Быстрее всего сейчас"));
    title.rect = header;
    Accessibility::Item count;
    count.name = countText();
    count.rect = header;
    QList<Accessibility::Item> items{title, count};
    const QList<Item> rows = best();
    for (int i = 0; i < rows.size(); ++i) {
        Accessibility::Item row;
        row.role = QAccessible::Button;
        row.name = plainTitle(rows[i].id) + QStringLiteral(", ") + PingBadge::accessibleText(rows[i].r);
        row.selected = m_model.selected() == rows[i].id;
        row.focused = i == m_focusRow && hasFocus();
        row.rect = rowRect(i).toAlignedRect();
        items << row;
    }
    return items;
}

int PingTop::focusedRow() const
{
    return hasFocus() ? m_focusRow : -1;
}

// Moves the keyboard's row and announces it to accessibility, offset by the two header items. The
// caller keeps `row` within the current list.
void PingTop::setFocusRow(int row)
{
    m_focusRow = row;
    update();
    if (hasFocus())
        Accessibility::itemFocused(this, row + 2);
}

bool PingTop::focusNextPrevChild(bool next)
{
    // Tab walks the rows before it leaves the block.
    const int rows = int(best().size());
    // Returning true tells Qt that focus stays in this widget. With three rows, Tab goes from row
    // 0 to 1 to 2, and the next Tab falls through to the base class and leaves.
    if (hasFocus() && next && m_focusRow + 1 < rows) {
        setFocusRow(m_focusRow + 1);
        return true;
    }
    if (hasFocus() && !next && m_focusRow > 0) {
        setFocusRow(m_focusRow - 1);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void PingTop::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    const int rows = int(best().size());
    // The ring is painted only while this is set, so focus that comes from the mouse or a closing
    // popup shows none.
    m_keyboardFocus = event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason;
    // Shift+Tab enters from below, so it starts at the last row and walks up.
    setFocusRow(event->reason() == Qt::BacktabFocusReason ? rows - 1 : 0);
}

void PingTop::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    m_keyboardFocus = false;
    update();
}

void PingTop::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // A held key chooses once; its repeats go on to the base class.
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat()) {
        choose(m_focusRow);
        return;
    }
    // The arrows stop at the first and last row. They are consumed even there, so the key does not
    // travel on to a parent.
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
        const int row = m_focusRow + (key == Qt::Key_Down ? 1 : -1);
        if (row >= 0 && row < int(best().size()))
            setFocusRow(row);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Collects the groups whose probe succeeded, fastest first, cut to the look's row count. The sort
// reads rtt without a check, so a result that has not failed must carry one. Being stable, it
// keeps the model's order for ties: 40, 25, 40 becomes 25, then the two 40s as they came.
QList<PingTop::Item> PingTop::best() const
{
    QList<Item> items;
    for (const ServerGroup& g : m_model.sortedGroups()) {
        const auto r = m_model.groupProbe(g);
        if (r && !r->failed())
            items.append({g.id, *r});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return *a.r.rtt < *b.r.rtt; });
    return items.mid(0, m_look.rows);
}

bool PingTop::present() const
{
    // The card stays away while a probe is running, even if earlier results would fill it.
    return !m_model.probing() && !best().isEmpty();
}

// Counts single probe results rather than groups, so the numbers can be larger than the rows
// shown.
QString PingTop::countText() const
{
    qsizetype ok = 0;
    for (const ProbeResult& r : m_model.probe())
        ok += r.failed() ? 0 : 1;
    return L(QStringLiteral("отвечают %lld из %lld"),
             {QString::number(ok), QString::number(m_model.probe().size())});
}

void PingTop::choose(int row)
{
    // The list is read again here, so a row that has dropped out since the press is ignored.
    const QList<Item> items = best();
    if (row >= 0 && row < items.size())
        m_model.setSelected(items[row].id);
}

void PingTop::refresh()
{
    setVisible(present());
    // A shorter list pulls the focused row back: row 2 of a list now two long becomes 1. The inner
    // max keeps the upper bound at 0 for an empty list, as std::clamp needs ordered bounds.
    m_focusRow = std::clamp(m_focusRow, 0, std::max(0, int(best().size()) - 1));
    Accessibility::itemsChanged(this);
    updateGeometry();
    update();
}

void PingTop::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The card hides and shows again with each probe, and the flag stops the entrance from
    // replaying.
    if (m_shown)
        return;
    // The rows rise in one after another, once per view.
    m_shown = true;
    for (std::size_t i = 0; i < m_rise.size(); ++i) {
        // Each row holds at 0, thus invisible, for its own delay: row 2 waits riseDelay plus twice
        // riseStagger.
        m_rise[i].jumpTo(0.0);
        m_rise[i].play(QuibKeyframes(0.0)
                           .hold(m_look.riseDelay + m_look.riseStagger * double(i))
                           .to(1.0, m_look.riseResponse, QuibBezier::decelerate()));
    }
}

double PingTop::headerHeight() const
{
    return m_look.headerTop + QFontMetricsF(QuibFont::caption(QFont::DemiBold)).height() +
           m_look.headerBottom;
}

double PingTop::rowHeight() const
{
    // The badge's height comes from a fixed sample result, so all rows are equally high whatever
    // their own results are.
    return 2 * m_look.rowPadY +
           std::max(QFontMetricsF(QuibFont::body(QFont::Medium)).height(),
                    PingBadge::measure(ProbeResult{QString(), {}, {}, {}, 100, {}}).height());
}

QRectF PingTop::rowRect(int row) const
{
    return QRectF(0, headerHeight() + rowHeight() * row, width(), rowHeight());
}

QSize PingTop::sizeHint() const
{
    // Room for one row is kept even when the list is empty.
    const qsizetype n = std::max<qsizetype>(1, best().size());
    return QSize(360, int(std::ceil(headerHeight() + rowHeight() * double(n) + m_look.bottomExtra)));
}

QSize PingTop::minimumSizeHint() const
{
    return QSize(240, sizeHint().height());
}

void PingTop::mouseReleaseEvent(QMouseEvent* event)
{
    const QList<Item> items = best();
    // Neighbouring rows share an edge and the first match wins, so a point exactly on it belongs
    // to the upper row. A release over the header chooses nothing.
    for (int i = 0; i < items.size(); ++i)
        if (rowRect(i).contains(event->position())) {
            choose(i);
            return;
        }
}

void PingTop::paintEvent(QPaintEvent*)
{
    const QuibPalette& pal = QuibTheme::shared().palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card(rect());
    quibGlassEffect(p, this, quibRoundedRect(card, m_look.radius), QuibGlass{});

    const QFont head = QuibFont::caption(QFont::DemiBold);
    const QRectF header(m_look.headerPadX, m_look.headerTop, width() - 2 * m_look.headerPadX,
                        QFontMetricsF(head).height());
    p.setPen(pal.hint);
    p.setFont(head);
    p.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, L(QStringLiteral("Быстрее всего сейчас")));
    p.setFont(QuibFont::caption());
    p.drawText(header, Qt::AlignRight | Qt::AlignVCenter, countText());

    const QList<Item> items = best();
    const bool reduce = DesktopProbes::shared().reduceMotion();
    for (int i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        // m_rise needs an entry for every row best() can return. The clamp keeps the value usable
        // as an opacity.
        const double shown = std::clamp(m_rise[std::size_t(i)].value(), 0.0, 1.0);
        QRectF row = rowRect(i);
        if (i > 0) {
            QColor line = pal.hint;
            line.setAlphaF(float(m_look.dividerOpacity * 0.5));
            // The divider is drawn at full opacity and before the row is shifted, so it stays
            // still while the row fades in; this also resets the opacity left by the previous row.
            p.setOpacity(1.0);
            p.setPen(QPen(line, 0.5));
            p.drawLine(QPointF(m_look.dividerInset, row.top()), QPointF(width(), row.top()));
        }
        p.setOpacity(shown);
        // With reduced motion the row still fades but does not travel. Otherwise, at a value of
        // 0.25 it sits three quarters of `rise` below its place.
        if (!reduce)
            row.translate(0, (1.0 - shown) * m_look.rise);
        const QRectF inner = row.adjusted(m_look.rowPadX, m_look.rowPadY, -m_look.rowPadX, -m_look.rowPadY);
        FlagDot::paint(p, QRectF(inner.left(), inner.top(), m_look.flagBox, inner.height()),
                       plainFlag(item.id), m_look.flagSize);
        // The free right edge moves left as parts are placed, and the title gets the rest. From
        // 340, a check of 16 with spacing 8 leaves 316, and a badge of 50 then leaves 258; an
        // unselected row skips the first step.
        double right = inner.right();
        if (m_model.selected() == item.id) {
            const QRectF check(right - m_look.check, inner.center().y() - m_look.check / 2, m_look.check,
                               m_look.check);
            QuibGlyph(QStringLiteral("checkmark.circle.fill"), m_look.check).paint(p, check, pal.brand);
            right = check.left() - m_look.rowSpacing;
        }
        const QSizeF badge = PingBadge::measure(item.r);
        PingBadge::paint(p, this, QPointF(right - badge.width(), inner.center().y() - badge.height() / 2),
                         item.r, false);
        right -= badge.width() + m_look.rowSpacing;
        const double left = inner.left() + m_look.flagBox + m_look.rowSpacing;
        const QFont body = QuibFont::body(QFont::Medium);
        p.setFont(body);
        p.setPen(pal.text);
        // On a very narrow card the badge can pass the title's left edge, so the width is held at
        // 0 or more.
        p.drawText(
            QRectF(left, inner.top(), std::max(0.0, right - left), inner.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(body).elidedText(plainTitle(item.id), Qt::ElideRight, std::max(0.0, right - left)));
        if (i == m_focusRow && m_keyboardFocus && hasFocus())
            QuibPlainButton::paintFocusRing(p, row.adjusted(4, 1, -4, -1));
    }
}
