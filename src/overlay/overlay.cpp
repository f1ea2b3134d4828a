/*
 * Turns each status reply into a shown or hidden panel and keeps that panel in the top right
 * corner of the primary screen. `show` lets `decidePing` choose, then either hides the panel or
 * updates the label and, if needed, places and shows the panel. Screen signals lead to `place` as
 * well, so the position is right before the next show.
 */
#include "overlay.h"

#include "markimage.h"
#include "overlaypanel.h"
#include "pingdecision.h"
#include "pinglabel.h"

#include <QGuiApplication>
#include <QScreen>

namespace overlay {

Overlay::Overlay(const QString& markPath, const OverlayLook& look, QObject* parent)
    : QObject(parent), m_look(look),
      m_panel(std::make_unique<OverlayPanel>(QPixmap::fromImage(readMark(markPath)), look)),
      m_label(new PingLabel(m_panel.get()))
{
    QFont font = m_panel->font();
    font.setPixelSize(m_look.fontPixelSize);
    font.setWeight(QFont::DemiBold);
    m_label->setFont(font);
    m_label->setGeometry(m_look.labelRect);
    place();

    // Any change of the screen arrangement puts the panel back in its corner, shown or not.
    auto* app = qGuiApp;
    connect(app, &QGuiApplication::primaryScreenChanged, this, &Overlay::place);
    connect(app, &QGuiApplication::screenRemoved, this, &Overlay::place);
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watchScreen(screen);
        place();
    });
    // Screens already connected send no `screenAdded`, so they are watched from here.
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
}

Overlay::~Overlay() = default;

void Overlay::watchScreen(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &Overlay::place);
    connect(screen, &QScreen::availableGeometryChanged, this, &Overlay::place);
}

void Overlay::show(const std::optional<QJsonObject>& reply)
{
    const PingDecision decision = decidePing(reply);
    if (!decision.visible) {
        hide();
        return;
    }
    m_label->setText(decision.text, decision.color);
    // A panel already showing stays where it is.
    if (!m_panel->isVisible()) {
        place();
        m_panel->show();
        m_panel->raise();
    }
}

void Overlay::hide()
{
    if (m_panel->isVisible())
        m_panel->hide();
}

void Overlay::place()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen the panel stays put; `screenAdded` places it later.
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // An area starting at x 1920 and 1000 wide, with a panel of 100 and a margin of 20, gives
    // 2800.
    m_panel->move(area.x() + area.width() - m_look.size.width() - m_look.rightMargin,
                  area.y() + m_look.topMargin);
}

} // namespace overlay
