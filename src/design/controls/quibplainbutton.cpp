#include "quibplainbutton.h"

#include "design/controls/focushalo.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibtheme.h"
#include "design/controls/returnkey.h"
#include "platform/accessibility.h"

#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {
// How far the ring of a text label reaches past the label.
QMarginsF ringOutset()
{
    return {8, 4, 8, 4};
}

// Content widgets paint over their button, so with content the ring is drawn by a
// transparent layer above it.
class RingLayer final : public QWidget
{
public:
    explicit RingLayer(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        Accessibility::hide(this);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QuibPlainButton::paintFocusRing(p, QRectF(rect()));
    }
};
} // namespace

QuibPlainButton::QuibPlainButton(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setFocusPolicy(Qt::TabFocus);
    QuibTheme::follow(this);
    connect(this, &QAbstractButton::pressed, this, &QuibPlainButton::updatePressed);
    connect(this, &QAbstractButton::released, this, &QuibPlainButton::updatePressed);
}

void QuibPlainButton::setShownText(std::optional<QString> shown)
{
    if (m_shown == shown)
        return;
    m_shown = std::move(shown);
    updateGeometry();
    update();
}

void QuibPlainButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    updateGeometry();
    update();
}

void QuibPlainButton::setLabelColor(std::optional<QColor> color)
{
    m_labelColor = color;
    update();
}

void QuibPlainButton::setContent(QWidget* content)
{
    delete layout();
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(content);
    m_content = content;
    // The whole rectangle is the hit shape: clicks on the content reach the button.
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Widgets inherit a button's "Button" background role, which makes their labels
    // read the palette's dark button text; the content keeps the window's roles.
    content->setBackgroundRole(QPalette::Window);
    // A button keeps at least its size hint; one with content sizes as the content does:
    // in a narrow window it gets narrower as far as the content allows, and taller
    // when its texts wrap.
    QSizePolicy policy = content->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Preferred);
    setSizePolicy(policy);
    FocusHalo::detach(this);
    if (!m_ringLayer)
        m_ringLayer = new RingLayer(this);
    m_ringLayer->setGeometry(rect());
    m_ringLayer->raise();
    updateRing();
    updateGeometry();
}

void QuibPlainButton::setFocusRingEnabled(bool enabled)
{
    m_ringEnabled = enabled;
    if (!enabled)
        FocusHalo::detach(this);
    updateRing();
}

double QuibPlainButton::shownOpacity() const
{
    return isDown() ? m_look.pressedOpacity : 1.0;
}

bool QuibPlainButton::focusRingShown() const
{
    return m_ringEnabled && m_keyboardFocus && hasFocus();
}

QSize QuibPlainButton::sizeHint() const
{
    if (m_content)
        return QAbstractButton::sizeHint().expandedTo(m_content->sizeHint());
    const QSizeF s = label().measure(font(), 1, 0.0);
    const QMarginsF m = labelPadding();
    return {int(std::ceil(s.width() + m.left() + m.right() + 1)),
            int(std::ceil(s.height() + m.top() + m.bottom()))};
}

QSize QuibPlainButton::minimumSizeHint() const
{
    return m_content ? m_content->minimumSizeHint() : sizeHint();
}

void QuibPlainButton::updatePressed()
{
    if (m_content) {
        // Children paint themselves, so the press fade reaches them through an effect,
        // installed only while pressed.
        if (isDown() && !m_fade) {
            m_fade = new QGraphicsOpacityEffect(m_content);
            m_fade->setOpacity(m_look.pressedOpacity);
            m_content->setGraphicsEffect(m_fade);
        } else if (!isDown() && m_fade) {
            m_content->setGraphicsEffect(nullptr); // deletes the effect
            m_fade = nullptr;
        }
    }
    update();
}

void QuibPlainButton::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason r = event->reason();
    m_keyboardFocus = r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason;
    // A plain text label gets its ring a little outside its edges, so the ring neither
    // hugs nor cuts it; content widgets (cards, rows) and the styles built on this one
    // carry the ring on their own frame.
    if (m_ringEnabled && !m_content && metaObject() == &QuibPlainButton::staticMetaObject &&
        !FocusHalo::of(this))
        FocusHalo::attach(this, ringOutset())->focusChanged(m_keyboardFocus);
    QAbstractButton::focusInEvent(event);
    updateRing();
}

void QuibPlainButton::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
    updateRing();
}

void QuibPlainButton::updateRing()
{
    if (m_ringLayer) {
        m_ringLayer->setVisible(focusRingShown());
        m_ringLayer->raise();
    }
    update();
}

void QuibPlainButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    if (m_ringLayer)
        m_ringLayer->setGeometry(rect());
}

void QuibPlainButton::keyPressEvent(QKeyEvent* event)
{
    if (!quibReturnPress(this, event))
        QAbstractButton::keyPressEvent(event);
}

void QuibPlainButton::paintFocusRing(QPainter& p, const QRectF& area)
{
    const QuibPlainButtonLook look;
    const QuibPalette& pal = QuibTheme::shared().palette();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = pal.brand;
    fill.setAlphaF(float(fill.alphaF() * look.ringFill));
    p.fillPath(quibRoundedRect(area, look.ringRadius), fill);
    // Stroked inside the shape: the path is inset by half the pen.
    const double half = look.ringWidth / 2;
    p.setPen(QPen(pal.brand, look.ringWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(quibRoundedRect(area.adjusted(half, half, -half, -half), look.ringRadius - half));
    p.restore();
}

void QuibPlainButton::paintBackground(QPainter&) {}

void QuibPlainButton::paintEvent(QPaintEvent*)
{
    const QuibPalette& pal = QuibTheme::shared().palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(shownOpacity());
    paintBackground(p);
    const bool ring = focusRingShown() && !m_ringLayer && !FocusHalo::of(this);
    const QRectF ringRect = QRectF(rect()).adjusted(m_look.ringWidth / 2, m_look.ringWidth / 2,
                                                    -m_look.ringWidth / 2, -m_look.ringWidth / 2);
    if (ring) {
        QColor fill = pal.brand;
        fill.setAlphaF(float(fill.alphaF() * m_look.ringFill));
        p.fillPath(quibRoundedRect(QRectF(rect()), m_look.ringRadius), fill);
    }
    if (!m_content)
        label().paint(p, QRectF(rect()).marginsRemoved(labelPadding()), font(),
                      m_labelColor.value_or(pal.text), 1);
    if (ring) {
        // Stroked inside the shape: the path is inset by half the pen.
        p.setPen(QPen(pal.brand, m_look.ringWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(quibRoundedRect(ringRect, m_look.ringRadius - m_look.ringWidth / 2));
    }
}
