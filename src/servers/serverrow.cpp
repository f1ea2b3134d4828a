/*
 * Paints a server row and drives its two animations, the entrance and the check mark. New content
 * comes in through setData, which works out what changed, starts the check animation and tells the
 * layout and the screen reader; both animated values do no more than request a repaint, and
 * paintEvent reads them. heightFor and paintEvent use the same look values and fonts, so the
 * height a list reserves matches what is drawn. Clicks leave the selected state alone: it changes
 * through the data.
 */
#include "serverrow.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtheme.h"
#include "design/controls/returnkey.h"
#include "design/kit/flagcircle.h"
#include "design/kit/flagdot.h"
#include "design/kit/pingbadge.h"
#include "design/motion/quibkeyframes.h"
#include "platform/accessibility.h"
#include "platform/haptics.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
const QString globe = QStringLiteral("🌐");

QFont titleFont()
{
    return QuibFont::body(QFont::Medium);
}

QFont subtitleFont()
{
    return QuibFont::caption();
}
} // namespace

ServerRow::ServerRow(ServerRowData data, QWidget* parent) : QAbstractButton(parent), m_data(std::move(data))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCheckable(true);
    setChecked(m_data.selected);
    // A row built as selected shows its mark at once; the spring is kept for later changes in
    // setData.
    m_check.jumpTo(m_data.selected ? 1.0 : 0.0);
    m_entrance.setCallback([this] { update(); });
    m_check.setCallback([this] { update(); });
    setFocusPolicy(Qt::TabFocus);
    QuibTheme::follow(this);
    // An item of the list of choices: the texts and the ping in reading order, checked
    // and selected while it is the current choice. The flag is not read (the title names
    // the country).
    Accessibility::Description a11y;
    a11y.role = QAccessible::ListItem;
    a11y.name = [this] { return accessibleText(); };
    a11y.checked = [this] { return m_data.selected; };
    a11y.selected = a11y.checked;
    Accessibility::describe(this, a11y);
}

void ServerRow::setData(ServerRowData data)
{
    if (data == m_data)
        return;
    // Both comparisons need the old data, so they come before the move that overwrites it.
    const bool selectionChanged = data.selected != m_data.selected;
    const bool textChanged = data.title != m_data.title || data.subtitle != m_data.subtitle;
    m_data = std::move(data);
    if (selectionChanged) {
        // The empty nextCheckState keeps a click from toggling the button, so the checked flag has
        // to be copied from the data here.
        setChecked(m_data.selected);
        m_check.animateTo(m_data.selected ? 1.0 : 0.0,
                          QuibTiming::spring(m_look.checkResponse, m_look.checkDamping));
        Haptics::shared().request(Haptics::Kind::selection);
    }
    if (textChanged)
        updateGeometry();
    if (selectionChanged) {
        QAccessible::State changed;
        changed.checked = true;
        changed.selected = true;
        Accessibility::stateChanged(this, changed);
    }
    Accessibility::nameChanged(this);
    update();
}

void ServerRow::setEntered(bool entered, int index, bool animated, bool reduceMotion)
{
    m_reduceMotion = reduceMotion;
    const double target = entered ? 1.0 : 0.0;
    if (!animated) {
        m_entrance.jumpTo(target);
        update();
        return;
    }
    // A row already at rest on its target does not play again. One still moving gets a new track
    // from its present value, so it turns round without a jump.
    if (m_entrance.target() == target && !m_entrance.animating() && m_entrance.value() == target)
        return;
    // Row 3 waits 3 * 0.03 = 0.09 s; from row 8 on the wait stays at 0.24 s, so a long list does
    // not keep its lower rows hidden for long.
    const double delay = std::min(index, m_look.entranceMaxIndex) * m_look.entranceStep;
    QuibKeyframes track(m_entrance.value());
    track.hold(delay).to(target, m_look.entranceSeconds, QuibBezier::easeOut());
    m_entrance.play(track);
}

QString ServerRow::accessibleText() const
{
    return accessibleText(m_data);
}

QString ServerRow::accessibleText(const ServerRowData& data)
{
    QString name = L(data.title);
    if (!data.subtitle.isEmpty())
        name += QStringLiteral(", ") + L(data.subtitle);
    if (data.probe)
        name += QStringLiteral(", ") + PingBadge::accessibleText(*data.probe);
    return name;
}

Accessibility::Item ServerRow::readerItem(const ServerRowData& data)
{
    Accessibility::Item item;
    item.role = QAccessible::ListItem;
    item.name = accessibleText(data);
    item.selected = data.selected;
    item.checked = data.selected;
    return item;
}

void ServerRow::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    update();
}

void ServerRow::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    update();
}

void ServerRow::keyPressEvent(QKeyEvent* event)
{
    // The base class sees the key only when quibReturnPress did not take it, so one press is not
    // handled twice.
    if (!quibReturnPress(this, event))
        QAbstractButton::keyPressEvent(event);
}

int ServerRow::heightFor(const ServerRowData& data)
{
    const ServerRowLook look;
    double text = QFontMetricsF(titleFont()).height();
    if (!data.subtitle.isEmpty())
        text += look.textSpacing + QFontMetricsF(subtitleFont()).height();
    // The tallest of mark, text block and badge decides. With 36 of text and no probe the mark's
    // 40 wins, and the padding makes it 40 + 2 * 14 = 68. An item added to paintEvent that can be
    // taller than these has to be counted here too.
    double height = std::max(look.mark, text);
    if (data.probe)
        height = std::max(height, PingBadge::measure(*data.probe).height());
    return int(std::ceil(height + 2 * look.pad));
}

QSize ServerRow::sizeHint() const
{
    return QSize(320, heightFor(m_data));
}

QSize ServerRow::minimumSizeHint() const
{
    return QSize(200, sizeHint().height());
}

void ServerRow::paintEvent(QPaintEvent*)
{
    const QuibPalette& pal = QuibTheme::shared().palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    const double e = std::clamp(m_entrance.value(), 0.0, 1.0);
    // A row that has not entered draws nothing at all, not even its focus ring, but it keeps its
    // place in the layout.
    if (e <= 0.0)
        return;
    double opacity = e;
    if (isDown())
        opacity *= m_look.pressedOpacity;
    p.setOpacity(opacity);
    const QRectF card = QRectF(rect());
    if (!m_reduceMotion && e < 1.0) {
        // Halfway through, the scale is 0.97 + 0.03 * 0.5 = 0.985, taken about the card's centre.
        // With reduced motion this is skipped and the row just fades.
        const double scale = m_look.entranceScale + (1.0 - m_look.entranceScale) * e;
        p.translate(card.center());
        p.scale(scale, scale);
        p.translate(-card.center());
    }

    std::optional<QColor> tint;
    if (m_data.selected) {
        QColor brand = pal.brand;
        brand.setAlphaF(float(m_look.selectedTint));
        tint = brand;
    }
    quibGlassEffect(p, this, quibRoundedRect(card, m_look.radius), QuibGlass{tint, false});
    const QRectF inner = card.adjusted(m_look.pad, m_look.pad, -m_look.pad, -m_look.pad);

    // The flag mark on a faint ink circle.
    const QRectF mark(inner.left(), inner.center().y() - m_look.mark / 2, m_look.mark, m_look.mark);
    QColor ink = pal.ink;
    ink.setAlphaF(float(ink.alphaF() * m_look.markInk));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(mark);
    if (!m_data.flag)
        QuibGlyph(QStringLiteral("bolt.fill"), m_look.bolt).paint(p, mark, pal.brand);
    else if (*m_data.flag == globe)
        FlagDot::paint(p, mark, *m_data.flag, QuibFont::title3().pointSizeF() / 0.75);
    else
        FlagCircle::paint(p, mark, *m_data.flag);

    // From the right: the check mark, then the ping badge.
    double right = inner.right();
    const double check = m_check.value();
    if (check > m_look.checkFrom) {
        const QRectF box(right - m_look.check, inner.center().y() - m_look.check / 2, m_look.check,
                         m_look.check);
        p.save();
        // The spring can overshoot 1, so the opacity is clamped while the scale may briefly exceed
        // full size. Multiplying by the painter's opacity keeps the entrance fade and the pressed
        // dimming.
        p.setOpacity(p.opacity() * std::clamp(check, 0.0, 1.0));
        p.translate(box.center());
        p.scale(check, check);
        p.translate(-box.center());
        QuibGlyph(QStringLiteral("checkmark.circle.fill"), m_look.check).paint(p, box, pal.brand);
        p.restore();
    }
    // The room for the mark, 22 + 14 = 36, is taken as soon as the row is selected and given back
    // once the mark has faded. The badge therefore shifts in one step and the mark does not
    // overlap it.
    if (m_data.selected || check > m_look.checkFrom)
        right -= m_look.check + m_look.spacing;
    if (m_data.probe) {
        const QSizeF size = PingBadge::measure(*m_data.probe);
        PingBadge::paint(p, this, QPointF(right - size.width(), inner.center().y() - size.height() / 2),
                         *m_data.probe, false);
        right -= size.width() + m_look.spacing;
    }

    const double left = mark.right() + m_look.spacing;
    // On a very narrow row the mark and badge can use up all the room; the text then gets zero
    // width, not a negative one.
    const double width = std::max(0.0, right - left);
    const QFont head = titleFont();
    const QFont sub = subtitleFont();
    const double h1 = QFontMetricsF(head).height();
    const double h2 = m_data.subtitle.isEmpty() ? 0.0 : QFontMetricsF(sub).height();
    const double block = h1 + (h2 > 0 ? m_look.textSpacing + h2 : 0.0);
    const double top = inner.center().y() - block / 2;
    p.setFont(head);
    p.setPen(pal.text);
    p.drawText(QRectF(left, top, width, h1), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(head).elidedText(L(m_data.title), Qt::ElideRight, width));
    if (h2 > 0) {
        p.setFont(sub);
        p.setPen(pal.hint);
        p.drawText(QRectF(left, top + h1 + m_look.textSpacing, width, h2), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(sub).elidedText(L(m_data.subtitle), Qt::ElideRight, width));
    }
    // Reached by the keyboard (the row takes no click focus): the plain style's ring.
    if (hasFocus()) {
        // The ring is drawn at full strength even while the row is pressed or still fading in.
        p.setOpacity(1.0);
        QuibPlainButton::paintFocusRing(p, card);
    }
}
