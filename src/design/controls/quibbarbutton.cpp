/*
 * Paints a glass capsule with a one-line label and takes its state from QAbstractButton: enabled,
 * down and hovered are read afresh at each paint. sizeHint and paintEvent use the same label, font
 * and horizontal padding, so they must change together or the text is cut.
 */
#include "quibbarbutton.h"

#include "design/controls/focushalo.h"
#include "design/controls/returnkey.h"

#include "design/controls/quibfont.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibtheme.h"

#include <QPainter>

#include <cmath>

QuibBarButton::QuibBarButton(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setFocusPolicy(Qt::TabFocus);
    // The capsule's outline marks focus from the keyboard only, not from a click or
    // from the window handing its first control the focus.
    FocusHalo::attach(this, {}, FocusHalo::Shape::capsule);
    // Makes Qt repaint the button when the pointer enters or leaves, which the underMouse check in
    // paintEvent relies on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QuibTheme::follow(this);
}

void QuibBarButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    updateGeometry();
    update();
}

QFont QuibBarButton::labelFont() const
{
    return QuibFont::subheadline(QFont::DemiBold);
}

// Disabled is tested first, so it wins over pressed.
double QuibBarButton::shownOpacity() const
{
    if (!isEnabled())
        return m_look.disabledOpacity;
    return isDown() ? m_look.pressedOpacity : 1.0;
}

QSize QuibBarButton::sizeHint() const
{
    const QSizeF s = label().measure(labelFont(), 1, 0.0);
    // A label 50 wide gives 50 + 24 + 1 = 75, while one 5 wide is raised to minSide, 36.
    return {int(std::ceil(std::max(m_look.minSide, s.width() + 2 * m_look.padX + 1))),
            int(std::ceil(std::max(m_look.minSide, s.height())))};
}

bool QuibBarButton::hitButton(const QPoint& pos) const
{
    // Clicks in the corners outside the rounded ends do not count as hits.
    return quibCapsule(QRectF(rect())).contains(pos);
}

void QuibBarButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(shownOpacity());
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    quibGlassEffect(p, this, quibCapsule(r), {std::nullopt, true}, isEnabled() && underMouse());
    label().paint(p, QRectF(rect()).adjusted(m_look.padX, 0, -m_look.padX, 0), labelFont(),
                  QuibTheme::shared().palette().text, 1);
}

void QuibBarButton::keyPressEvent(QKeyEvent* event)
{
    // The base class sees only the keys that quibReturnPress did not take.
    if (!quibReturnPress(this, event))
        QAbstractButton::keyPressEvent(event);
}
