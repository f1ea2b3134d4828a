#include "powercontrol.h"

#include "burstring.h"
#include "classicswitch.h"
#include "core/l10n.h"
#include "design/controls/quibtheme.h"
#include "design/motion/litegraphics.h"
#include "platform/haptics.h"
#include "powercontrolaccessible.h"

#include <QAccessible>

PowerControl::PowerControl(SwitchStyle style, SwitchState state, QWidget* parent)
    : QWidget(parent), m_style(style), m_state(std::move(state))
{
    PowerControlAccessible::install();
    setAttribute(Qt::WA_TranslucentBackground);
    followLite(LiteGraphics::shared().value());
    buildView();
    connect(&LiteGraphics::shared(), &LiteGraphics::changed, this, &PowerControl::followLite);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, [this] {
        if (m_ring)
            m_ring->setAccent(QuibTheme::shared().palette().brand);
    });
}

void PowerControl::buildView()
{
    delete m_view;
    // Every style draws the rocker until it has a look of its own.
    m_view = new ClassicSwitch(m_state, this);
    m_view->show();
    place();
}

void PowerControl::followLite(bool lite)
{
    if (lite) {
        delete m_ring;
        m_ring = nullptr;
        return;
    }
    if (m_ring)
        return;
    m_ring = new BurstRing(this);
    m_ring->setAccent(QuibTheme::shared().palette().brand);
    m_ring->setOn(m_state.on);
    m_ring->lower();
    m_ring->show();
    place();
}

void PowerControl::setStyle(SwitchStyle style)
{
    if (m_style == style)
        return;
    m_style = style;
    buildView();
}

void PowerControl::setState(SwitchState state)
{
    const bool onChanged = state.on != m_state.on;
    const bool pendingChanged = state.pending != m_state.pending;
    m_state = std::move(state);
    if (onChanged)
        Haptics::shared().request(m_state.on ? Haptics::Kind::success : Haptics::Kind::impactMedium);
    if (m_ring)
        m_ring->setOn(m_state.on);
    m_view->setState(m_state);
    if (onChanged || pendingChanged) {
        QAccessibleValueChangeEvent event(this, accessibleValue());
        QAccessible::updateAccessibility(&event);
    }
}

QString PowerControl::accessibleLabel() const
{
    return L(QStringLiteral("Защита"));
}

QString PowerControl::accessibleValue() const
{
    if (m_state.pending)
        return L(QStringLiteral("Подключение…"));
    return L(m_state.on ? QStringLiteral("Включена") : QStringLiteral("Выключена"));
}

void PowerControl::trigger()
{
    if (m_state.action)
        m_state.action();
}

QRect PowerControl::switchGeometry() const
{
    return m_view ? m_view->geometry() : QRect();
}

QSize PowerControl::sizeHint() const
{
    return QSize(m_look.canvasWidth, m_look.canvasHeight);
}

void PowerControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void PowerControl::place()
{
    if (m_view) {
        QRect r(QPoint(), m_view->sizeHint());
        r.moveCenter(rect().center());
        m_view->setGeometry(r);
    }
    if (m_ring)
        m_ring->setGeometry(rect());
}
