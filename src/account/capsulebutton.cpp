/*
 * Draws a capsule-shaped button whose label depends on its current width. Painting asks
 * shownLabel() for the first label that fits between the side paddings, while the size hints
 * measure the same labels with the same font and paddings. While busy, the spinner takes the
 * label's place, and its callback repaints the button.
 */
#include "capsulebutton.h"

#include "design/controls/focushalo.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibtheme.h"

#include <QPainter>

#include <cmath>

CapsuleButton::CapsuleButton(QList<QuibButtonLabel> labels, QFont font, double padX, QWidget* parent)
    : QuibReturnButton(parent), m_labels(std::move(labels)), m_font(std::move(font)),
      m_spinner([this] { update(); })
{
    m_look.padX = padX;
    // Hover tracking repaints the button when the pointer enters or leaves, which the underMouse()
    // test in paintEvent() needs.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    // Its capsule draws no ring of its own: a Tab stop must show where it is. The ring
    // stands off the edge, so a filled capsule in the ring's own colour still shows it.
    FocusHalo::attach(this, FocusHalo::standOff, FocusHalo::Shape::capsule);
    // Ignored: each button of a row gets an equal share whatever its label.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The accessible name stays the first label, even when a shorter one is drawn.
    if (!m_labels.isEmpty())
        setAccessibleName(m_labels.first().text);
    QuibTheme::follow(this);
}

void CapsuleButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    m_spinner.setRunning(busy);
    update();
}

QuibButtonLabel CapsuleButton::shownLabel() const
{
    // With padX 12, a width of 120 leaves 96: of two labels measuring 110 and 80, the second is
    // drawn.
    const double room = width() - 2 * m_look.padX;
    for (const QuibButtonLabel& label : m_labels)
        if (label.measure(m_font, 1, 0.0).width() <= room)
            return label;
    return m_labels.isEmpty() ? QuibButtonLabel{} : m_labels.last();
}

QSize CapsuleButton::sizeHint() const
{
    double width = 0, height = 0;
    for (const QuibButtonLabel& label : m_labels) {
        const QSizeF s = label.measure(m_font, 1, 0.0);
        width = std::max(width, s.width());
        height = std::max(height, s.height());
    }
    return QSize(int(std::ceil(width + 2 * m_look.padX)), int(std::ceil(height + 2 * m_look.padY)));
}

QSize CapsuleButton::minimumSizeHint() const
{
    // Only the last label has to fit at the minimum width. The height still comes from the tallest
    // label, so switching labels does not change it.
    const QSizeF last = m_labels.isEmpty() ? QSizeF() : m_labels.last().measure(m_font, 1, 0.0);
    return QSize(int(std::ceil(last.width() + 2 * m_look.padX)), sizeHint().height());
}

bool CapsuleButton::hitButton(const QPoint& pos) const
{
    // The corners of the rectangle outside the capsule do not take clicks.
    return quibCapsule(QRectF(rect())).contains(pos);
}

void CapsuleButton::paintEvent(QPaintEvent*)
{
    const QuibPalette& pal = QuibTheme::shared().palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A button disabled while busy keeps full opacity, so its spinner is not dimmed.
    if (!isEnabled())
        p.setOpacity(m_busy ? 1.0 : m_look.disabledOpacity);
    else if (isDown())
        p.setOpacity(m_look.pressedOpacity);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    std::optional<QColor> tint;
    // The tint and ink functions run at each paint with the current palette, so a theme change
    // needs only a repaint.
    if (m_tint)
        tint = m_tint(pal);
    quibGlassEffect(p, this, quibCapsule(r), QuibGlass{tint, true}, isEnabled() && underMouse());
    const QColor ink = m_ink ? m_ink(pal) : pal.text;
    if (m_busy) {
        QRectF box(0, 0, m_look.spinner, m_look.spinner);
        box.moveCenter(r.center());
        m_spinner.paint(p, box, ink);
        return;
    }
    shownLabel().paint(p, QRectF(rect()).adjusted(m_look.padX, 0, -m_look.padX, 0), m_font, ink, 1);
}
