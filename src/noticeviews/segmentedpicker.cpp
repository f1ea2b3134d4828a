/*
 * Draws a row of equal segments and keeps two positions for the selection: `m_current`, which
 * changes at once, and `m_slide`, which follows it and places the painted highlight. Clicks and a
 * reader's presses go through `pick`, arrow keys through `keyPressEvent`; both check the range,
 * call `setCurrent`, then emit `picked`. `setCurrent` alone informs accessibility but emits
 * nothing. Painting and hit testing share `segmentRect`, which keeps them in step.
 */
#include "segmentedpicker.h"

#include "design/controls/focushalo.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibtheme.h"
#include "platform/accessibility.h"
#include "platform/desktopprobes.h"
#include "platform/haptics.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <utility>

SegmentedPicker::SegmentedPicker(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
    // Reached by Tab and moved by the arrows: the keyboard sees where it is.
    FocusHalo::attach(this, {}, FocusHalo::Shape::capsule);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Each step of the slide repaints, since `paintEvent` reads the highlight's place from
    // `m_slide`.
    m_slide.setCallback([this] { update(); });
    QuibTheme::follow(this);
    // A tab list whose segments are its tabs, the current one selected; it reads as its
    // current segment unless it is given a name.
    Accessibility::Description a11y;
    a11y.role = QAccessible::PageTabList;
    a11y.name = [this] { return accessibleName().isEmpty() ? m_labels.value(m_current) : accessibleName(); };
    a11y.items = [this] {
        QList<Accessibility::Item> items;
        for (int i = 0; i < m_labels.size(); ++i)
            items.append({.role = QAccessible::PageTab,
                          .name = m_labels[i],
                          .selected = i == m_current,
                          .focused = i == m_current,
                          .rect = segmentRect(i).toAlignedRect(),
                          .checked = std::nullopt});
        return items;
    };
    a11y.pressItem = [this](int i) { pick(i); };
    Accessibility::describe(this, a11y);
}

void SegmentedPicker::pick(int index)
{
    // Picking the current segment again stays silent: no haptic and no signal.
    if (index < 0 || index >= m_labels.size() || index == m_current)
        return;
    setCurrent(index);
    Haptics::shared().request(Haptics::Kind::selection);
    Q_EMIT picked(index);
}

void SegmentedPicker::setLabels(const QStringList& labels)
{
    if (labels == m_labels)
        return;
    const QStringList before = std::exchange(m_labels, labels);
    updateGeometry();
    // A changed number of segments is reported as a new set of items; with the same number, each
    // renamed segment is announced alone.
    if (before.size() != labels.size()) {
        Accessibility::itemsChanged(this);
    } else {
        // A count in a segment changed: a reader keeps the names it read until told.
        QAccessibleInterface* self = QAccessible::queryAccessibleInterface(this);
        // The segments are taken to be the last children: 3 children for 2 labels make `first` 1,
        // so the second label is child 2.
        const int first = self ? self->childCount() - int(labels.size()) : 0;
        for (int i = 0; i < labels.size(); ++i) {
            if (labels[i] == before[i])
                continue;
            QAccessibleEvent renamed(this, QAccessible::NameChanged);
            renamed.setChild(first + i);
            Accessibility::send(renamed);
        }
    }
    // Without a name of its own the picker reads as its current label, so its name changed only if
    // that label did.
    if (accessibleName().isEmpty() && before.value(m_current) != labels.value(m_current))
        Accessibility::nameChanged(this);
    update();
}

void SegmentedPicker::setCurrent(int index, bool animated)
{
    if (index == m_current)
        return;
    // Switched before the events below, so a reader that asks back finds the new selection.
    const int before = std::exchange(m_current, index);
    Accessibility::nameChanged(this);
    Accessibility::itemsChanged(this);
    // The reader hears the tab picked, and the one left, as a change of selection.
    QAccessible::State selected;
    selected.selected = true;
    if (before >= 0 && before < m_labels.size())
        Accessibility::itemStateChanged(this, before, selected);
    if (index >= 0 && index < m_labels.size())
        Accessibility::itemStateChanged(this, index, selected);
    if (hasFocus())
        Accessibility::itemFocused(this, index);
    if (animated && !DesktopProbes::shared().reduceMotion())
        m_slide.animateTo(index, QuibTiming::spring(m_look.response, m_look.damping));
    else
        m_slide.jumpTo(index);
    update();
}

QRectF SegmentedPicker::segmentRect(int index) const
{
    // At least 1, so a picker without labels does not divide by zero. Width 206 with an inset of 3
    // leaves 200: two segments of 100, the second starting at 103.
    const int n = std::max<qsizetype>(1, m_labels.size());
    const QRectF inner = QRectF(rect()).adjusted(m_look.inset, m_look.inset, -m_look.inset, -m_look.inset);
    const double w = inner.width() / n;
    return {inner.left() + index * w, inner.top(), w, inner.height()};
}

QSize SegmentedPicker::sizeHint() const
{
    const QFontMetricsF fm(QuibFont::subheadline(QFont::DemiBold));
    double widest = 0;
    for (const QString& l : m_labels)
        widest = std::max(widest, fm.horizontalAdvance(l));
    // Every segment gets room for the widest label: 60 with padding 12 and inset 3 makes (60 + 24)
    // × 2 + 6 = 174 for two labels.
    const double w = (widest + 2 * m_look.padX) * std::max<qsizetype>(1, m_labels.size()) + 2 * m_look.inset;
    return {int(std::ceil(w)), int(m_look.height)};
}

QSize SegmentedPicker::minimumSizeHint() const
{
    // No minimum width: a narrow layout may squeeze the segments, and painting then elides the
    // labels.
    return {0, int(m_look.height)};
}

void SegmentedPicker::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QuibPalette& palette = QuibTheme::shared().palette();
    quibGlassEffect(p, this, quibCapsule(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)),
                    {std::nullopt, true});
    // The highlight between two segments while it slides.
    const QRectF first = segmentRect(0);
    // `m_slide` counts in segments: 0.5 with segments 100 wide draws the highlight 50 to the right
    // of the first.
    QRectF pill = first.translated(m_slide.value() * first.width(), 0);
    QColor fill = palette.brand;
    fill.setAlphaF(0.85f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);

    const QFont font = QuibFont::subheadline(QFont::DemiBold);
    p.setFont(font);
    const QFontMetricsF fm(font);
    for (int i = 0; i < m_labels.size(); ++i) {
        const QRectF r = segmentRect(i).adjusted(m_look.padX / 2, 0, -m_look.padX / 2, 0);
        // The text colour follows `m_current`, so it switches at once while the highlight is still
        // on its way.
        p.setPen(i == m_current ? QColor(Qt::white) : palette.text);
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine,
                   fm.elidedText(m_labels.at(i), Qt::ElideRight, r.width()));
    }
}

void SegmentedPicker::mouseReleaseEvent(QMouseEvent* event)
{
    for (int i = 0; i < m_labels.size(); ++i) {
        if (segmentRect(i).contains(event->position())) {
            pick(i);
            return;
        }
    }
}

void SegmentedPicker::keyPressEvent(QKeyEvent* event)
{
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    const int next = m_current + step;
    // No wrapping round: at either end the key goes to the base class, which leaves it to the
    // parent.
    if (step == 0 || next < 0 || next >= m_labels.size()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Unlike a click, an arrow key requests no haptic.
    setCurrent(next);
    Q_EMIT picked(next);
}
