/*
 * Draws the cells of the one-time code from a child line edit that does the actual editing. A text
 * change runs onText, which compares the new code points with those shown, animates the cells that
 * gained a different one and keeps the new list in m_shown. Painting reads that list, the
 * animation values, the shake offset and the field's focus, so a change to one of them has to ask
 * for a repaint.
 */
#include "otpcells.h"

#include "design/controls/quibfont.h"
#include "design/controls/quibtheme.h"
#include "login/logintext.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>

namespace {
QFont cellFont(double pixels)
{
    return QuibFont::rounded(pixels, QFont::DemiBold);
}

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

// The cells show no selection: Tab coming back would select the code unseen, and the next
// digit would replace it. The typing goes on after the last digit, where the border is.
class CodeField final : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        // Only a selection made by the base handler is undone; one that stood before the focus
        // came is kept.
        const bool selected = hasSelectedText();
        QLineEdit::focusInEvent(event);
        if (!selected && hasSelectedText())
            end(false);
    }
};
} // namespace

OtpCells::OtpCells(QWidget* parent)
    : QWidget(parent), m_field(new CodeField(this)), m_shake([this] { update(); })
{
    m_field->setFrame(false);
    m_field->setAccessibleName(QStringLiteral("Код из письма"));
    m_field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
    m_field->setContextMenuPolicy(Qt::DefaultContextMenu);
    // The field is a child and is painted after the cells, so at full opacity it would cover them.
    // Hiding it would stop its input; the effect does not.
    auto* fade = new QGraphicsOpacityEffect(m_field);
    fade->setOpacity(m_look.fieldOpacity);
    m_field->setGraphicsEffect(fade);
    m_field->installEventFilter(this);
    for (auto& v : m_enter) {
        // 1 is the resting value: full opacity and no vertical offset.
        v.jumpTo(1.0);
        v.setCallback([this] { update(); });
    }
    connect(m_field, &QLineEdit::textChanged, this, &OtpCells::onText);
    QuibTheme::follow(this);
    setFocusProxy(m_field);
}

QString OtpCells::cellText(int i) const
{
    return i >= 0 && i < m_shown.size() ? m_shown[i] : QString();
}

int OtpCells::activeCell() const
{
    if (!m_field->hasFocus())
        return -1;
    // With three digits the border is on index 3; with six it stays on index 5.
    return std::min<int>(OtpCellsLook::count - 1, int(m_shown.size()));
}

void OtpCells::shake(bool reduceMotion)
{
    if (reduceMotion)
        return;
    m_shake.shake(QuibTiming::linear(0.32));
}

bool OtpCells::shaking() const
{
    // Between whole numbers a shake is under way: 0.4 counts as shaking, 0 and 1 as still.
    return m_shake.times() != std::floor(m_shake.times());
}

void OtpCells::onText()
{
    const QStringList next = codePoints(m_field->text());
    for (int i = 0; i < OtpCellsLook::count; ++i) {
        const QString before = i < m_shown.size() ? m_shown[i] : QString();
        const QString after = i < next.size() ? next[i] : QString();
        // Typing 3 after "12" animates index 2 alone. Deleting the 1 of "123" animates indexes 0
        // and 1, whose digits changed, and index 2, now empty, jumps to rest.
        if (before == after)
            continue;
        if (m_reduceMotion || after.isEmpty()) {
            m_enter[i].jumpTo(1.0);
        } else {
            m_enter[i].jumpTo(0.0);
            m_enter[i].animateTo(1.0, QuibTiming::spring(0.2, 0.85));
        }
    }
    m_shown = next;
    update();
}

QSize OtpCells::sizeHint() const
{
    const int n = OtpCellsLook::count;
    return {int(n * m_look.cellWidth + (n - 1) * m_look.spacing), int(m_look.cellHeight)};
}

QSize OtpCells::minimumSizeHint() const
{
    const int n = OtpCellsLook::count;
    return {int(n * m_look.leastCellWidth + (n - 1) * m_look.spacing), int(m_look.cellHeight)};
}

QRectF OtpCells::cellRect(int i) const
{
    const int n = OtpCellsLook::count;
    // At width 280 a cell gets (280 - 40) / 6 = 40. At 400 it keeps its full 46, the row takes 316
    // and starts at 42.
    const double w = std::min(m_look.cellWidth, (width() - (n - 1) * m_look.spacing) / n);
    const double total = n * w + (n - 1) * m_look.spacing;
    const double x0 = (width() - total) / 2 + m_shake.offset();
    return {x0 + i * (w + m_look.spacing), (height() - m_look.cellHeight) / 2, w, m_look.cellHeight};
}

void OtpCells::resizeEvent(QResizeEvent*)
{
    // Covers gaps and margins too, so a click anywhere in the widget reaches the field.
    m_field->setGeometry(rect());
}

bool OtpCells::eventFilter(QObject* watched, QEvent* event)
{
    // The border is painted here, not by the field, so a focus change must repaint this widget.
    // The event is only observed and still reaches the field.
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void OtpCells::paintEvent(QPaintEvent*)
{
    const QuibPalette& pal = QuibTheme::shared().palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int active = activeCell();
    const QFont font = cellFont(m_look.textPixels);
    p.setFont(font);
    for (int i = 0; i < OtpCellsLook::count; ++i) {
        const QRectF r = cellRect(i);
        const QString ch = cellText(i);
        QPainterPath shape;
        shape.addRoundedRect(r, m_look.radius, m_look.radius);
        p.fillPath(shape, withAlpha(pal.ink, ch.isEmpty() ? m_look.emptyFill : m_look.filledFill));
        const bool isActive = i == active;
        // A stroke is centred on its path, so the 2-pixel border is inset by 1 and its radius
        // drops from 14 to 13.
        const double bw = isActive ? m_look.activeBorderWidth : m_look.idleBorderWidth;
        p.setPen(QPen(isActive ? pal.brand : withAlpha(pal.ink, m_look.idleBorder), bw));
        p.setBrush(Qt::NoBrush);
        // Drawn inside the shape.
        p.drawRoundedRect(r.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), m_look.radius - bw / 2,
                          m_look.radius - bw / 2);
        if (ch.isEmpty())
            continue;
        const double t = m_enter[i].value();
        p.save();
        // A spring may pass 1, so the opacity is clamped. The offset is not: it starts 0.35 * 58 =
        // 20.3 pixels low and may rise slightly past the centre.
        p.setOpacity(std::clamp(t, 0.0, 1.0));
        p.setPen(pal.text);
        p.drawText(r.translated(0, (1.0 - t) * m_look.rise * r.height()), Qt::AlignCenter, ch);
        p.restore();
    }
}
