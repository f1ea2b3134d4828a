/*
 * Draws a push button as a glass capsule and animates its pressed look. The pressed and released
 * signals move m_press between 0 and 1, its callback asks for a repaint, and paintEvent turns the
 * value into opacity and scale. Measuring and painting share one label, font and set of paddings,
 * so a change to any of these has to keep the two in step.
 */
#include "quibglassbutton.h"

#include "design/controls/focushalo.h"
#include "design/controls/returnkey.h"

#include "design/controls/quibfont.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibtheme.h"
#include "design/motion/quibmotion.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

QuibGlassButton::QuibGlassButton(const QString& text, bool prominent, QWidget* parent)
    : QAbstractButton(parent), m_prominent(prominent)
{
    setText(text);
    setFocusPolicy(Qt::TabFocus);
    // The capsule's outline marks focus from the keyboard only, not from a click or
    // from the window handing its first control the focus.
    attachRing();
    // Makes Qt repaint on pointer enter and leave, which paintEvent needs because it reads
    // underMouse only while painting.
    setAttribute(Qt::WA_Hover);
    // The height follows the width: a long title wraps to a second line.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    QuibTheme::follow(this);
    m_press.setCallback([this] { update(); });
    connect(this, &QAbstractButton::pressed, this, [this] { m_press.animateTo(1.0, QuibMotion::press()); });
    connect(this, &QAbstractButton::released, this, [this] { m_press.animateTo(0.0, QuibMotion::press()); });
}

void QuibGlassButton::setProminent(bool prominent)
{
    if (prominent != m_prominent) {
        m_prominent = prominent;
        // Runs after m_prominent is set, since attachRing chooses the ring's margins from it.
        attachRing();
    }
    update();
}

void QuibGlassButton::attachRing()
{
    // A filled capsule is in the ring's own colour: there the ring stands off its edge.
    const FocusHalo* before = FocusHalo::of(this);
    // Read before attach and handed to the new halo afterwards, so a button that shows its ring
    // keeps it when prominence changes. The old pointer is not used once attach has run.
    const bool shown = before && before->shown();
    FocusHalo* halo =
        FocusHalo::attach(this, m_prominent ? FocusHalo::standOff : QMarginsF(), FocusHalo::Shape::capsule);
    if (shown)
        halo->focusChanged(true);
}

void QuibGlassButton::setTint(std::optional<QColor> tint)
{
    m_tint = tint;
    update();
}

void QuibGlassButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    // The symbol is part of the label that sizeHint measures, so layouts have to ask for the size
    // again.
    updateGeometry();
    update();
}

QuibButtonLabel QuibGlassButton::label() const
{
    return {text(), m_symbol};
}

QFont QuibGlassButton::labelFont() const
{
    return QuibFont::body(QFont::DemiBold);
}

double QuibGlassButton::shownOpacity() const
{
    if (!isEnabled())
        return m_look.disabledOpacity;
    // Blends from 1 towards pressedOpacity: with 0.8 and a press value of 0.5 the result is 0.9.
    return 1.0 + (m_look.pressedOpacity - 1.0) * m_press.value();
}

double QuibGlassButton::shownScale() const
{
    if (!isEnabled())
        return 1.0;
    return 1.0 + (m_look.pressedScale - 1.0) * m_press.value();
}

QSize QuibGlassButton::sizeHint() const
{
    const QSizeF s = label().measure(labelFont(), 1, 0.0);
    // Rounded up so the text is not cut: a label 80.2 wide gives 80.2 + 40 + 1 = 121.2, so 122.
    // One 18 high needs 40 with its padding and is raised to the minimum of 44.
    return {int(std::ceil(s.width() + 2 * m_look.padX + 1)),
            int(std::ceil(std::max(m_look.minHeight, s.height() + 2 * m_look.padY)))};
}

QSize QuibGlassButton::minimumSizeHint() const
{
    return {int(m_look.minHeight), int(m_look.minHeight)};
}

int QuibGlassButton::heightForWidth(int width) const
{
    // The text gets the width less both side paddings, as in paintContent: a 200 wide button wraps
    // at 160.
    const QSizeF s = label().measure(labelFont(), m_look.maxLines, width - 2 * m_look.padX);
    return int(std::ceil(std::max(m_look.minHeight, s.height() + 2 * m_look.padY)));
}

void QuibGlassButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Jumps rather than animates, so a button enabled again starts from its resting look.
        m_press.jumpTo(0.0);
        update();
    }
    QAbstractButton::changeEvent(event);
}

bool QuibGlassButton::hitButton(const QPoint& pos) const
{
    // The corners of the widget's rectangle outside the capsule do not take clicks.
    return quibCapsule(QRectF(rect())).contains(pos);
}

void QuibGlassButton::paintEvent(QPaintEvent*)
{
    const QuibPalette& pal = QuibTheme::shared().palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(shownOpacity());
    const double scale = shownScale();
    const QPointF c = QRectF(rect()).center();
    // Scaling between the two translations keeps the centre in place: fully pressed, the left edge
    // of a 200 wide button moves from 0 to 3.
    p.translate(c);
    p.scale(scale, scale);
    p.translate(-c);

    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath capsule = quibCapsule(r);
    quibGlassEffect(p, this, capsule, {std::nullopt, true}, isEnabled() && underMouse());
    if (m_prominent)
        p.fillPath(capsule, m_tint.value_or(pal.emerald));
    paintContent(p);
}

void QuibGlassButton::paintContent(QPainter& p)
{
    const QColor textColor = m_prominent ? QColor(Qt::white) : QuibTheme::shared().palette().text;
    label().paint(p, QRectF(rect()).adjusted(m_look.padX, m_look.padY, -m_look.padX, -m_look.padY),
                  labelFont(), textColor, m_look.maxLines);
}

void QuibGlassButton::keyPressEvent(QKeyEvent* event)
{
    if (!quibReturnPress(this, event))
        QAbstractButton::keyPressEvent(event);
}
