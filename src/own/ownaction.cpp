/*
 * Turns a server's reported state and the model's busy flag into one of four looks: a connect
 * button, a go-automatic button, a check mark or nothing. State changes come in through setServer,
 * busy and palette changes through signals, and they all end in apply, which refreshes the button,
 * the stored kind, the geometry and the painting. The kind then decides what the size hint, the
 * painting and a press do. A press only calls the model's actions; the look changes when a new
 * record or signal arrives.
 */
#include "ownaction.h"

#include "core/l10n.h"
#include "design/controls/focushalo.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibtheme.h"
#include "design/kit/focushold.h"
#include "model/appmodel.h"
#include "ownactions.h"
#include "platform/haptics.h"

#include <QPainter>

#include <cmath>

OwnActionButton::OwnActionButton(QWidget* parent) : QuibReturnButton(parent)
{
    setFont(QuibFont::subheadline(QFont::DemiBold));
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Its capsule draws no ring of its own: a Tab stop must show where it is.
    FocusHalo::attach(this, {}, FocusHalo::Shape::capsule);
}

void OwnActionButton::setLook(const QString& title, QColor color)
{
    setText(L(title));
    setAccessibleName(text());
    m_color = color;
    // The size hint is measured from the title, so a new title may need a new size.
    updateGeometry();
    update();
}

// Rounded up so the title is never cut: a text 80.3 wide with 14 of padding on both sides gives
// 109.
QSize OwnActionButton::sizeHint() const
{
    const QFontMetricsF fm(font());
    return QSize(int(std::ceil(fm.horizontalAdvance(text()) + 2 * m_look.padX)),
                 int(std::ceil(fm.height() + 2 * m_look.padY)));
}

// Clicks in the corners of the rectangle, outside the painted capsule, do not count.
bool OwnActionButton::hitButton(const QPoint& pos) const
{
    return quibCapsule(QRectF(rect())).contains(pos);
}

void OwnActionButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Disabled wins over pressed, so a button that is both is painted at the busy opacity.
    p.setOpacity(!isEnabled() ? m_look.busyOpacity : isDown() ? m_look.pressedOpacity : 1.0);
    QColor wash = m_color;
    wash.setAlphaF(float(m_look.fill));
    p.fillPath(quibCapsule(QRectF(rect())), wash);
    p.setFont(font());
    p.setPen(m_color);
    p.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text());
}

OwnAction::OwnAction(AppModel& model, const OwnServer& server, QWidget* parent)
    : QWidget(parent), m_model(model), m_server(server), m_button(new OwnActionButton(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_button, &QAbstractButton::clicked, this, &OwnAction::press);
    // Connected, the button gives way to the check mark: the focus stays here, read as "Подключён".
    FocusHold::keepNear(m_button);
    connect(&model, &AppModel::busyChanged, this, &OwnAction::apply);
    connect(&model, &AppModel::selectedChanged, this, [this] {
        // Felt only where a button is on screen, not under the check mark.
        if (button() && m_button->isVisible())
            Haptics::shared().request(Haptics::Kind::impactLight);
    });
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, &OwnAction::apply);
    apply();
}

void OwnAction::setServer(const OwnServer& server)
{
    m_server = server;
    apply();
}

// Any state not named here, an unknown or empty one included, offers to connect.
OwnAction::Kind OwnAction::kindOf(const QString& state)
{
    if (state == u"connected")
        return Kind::check;
    if (state == u"unavailable")
        return Kind::none;
    if (state == u"down")
        return Kind::goAuto;
    return Kind::connect;
}

// Goes by the kind set in the last apply, not by whether the widget is visible on screen.
OwnActionButton* OwnAction::button() const
{
    return m_kind == Kind::connect || m_kind == Kind::goAuto ? m_button : nullptr;
}

// Safe to call repeatedly: everything is derived again from the stored record, the model and the
// palette. For the check mark and for nothing, the button keeps its old title but is hidden.
void OwnAction::apply()
{
    const Kind kind = kindOf(m_server.state);
    const QuibPalette& palette = QuibTheme::shared().palette();
    if (kind == Kind::goAuto)
        m_button->setLook(QStringLiteral("Перейти на авто"), palette.orange);
    else if (kind == Kind::connect)
        m_button->setLook(QStringLiteral("Подключиться"), palette.brand);
    // Every server's row has this button: its name says which server it acts on.
    m_button->setAccessibleName(m_button->text() + u' ' + ownDisplayName(m_server.name));
    m_button->setVisible(kind == Kind::connect || kind == Kind::goAuto);
    m_button->setEnabled(!m_model.busy());
    setAccessibleName(kind == Kind::check ? L(QStringLiteral("Подключён")) : QString());
    // The kind is stored before the geometry is announced, because sizeHint reads it.
    if (kind != m_kind) {
        m_kind = kind;
        updateGeometry();
    }
    // A new title can change the button's width without any resize of this widget, so the button
    // is placed here as well as in resizeEvent.
    place();
    update();
}

// Keeps the button at its own size against the right edge, centred vertically: in a 200x44 widget,
// a 120x33 button goes to (80, 5).
void OwnAction::place()
{
    m_button->resize(m_button->sizeHint());
    m_button->move(width() - m_button->width(), (height() - m_button->height()) / 2);
}

void OwnAction::resizeEvent(QResizeEvent*)
{
    place();
}

void OwnAction::press()
{
    // Checked again here, so that a click arriving while the model is busy starts nothing even if
    // the button has not been disabled yet.
    if (m_model.busy())
        return;
    if (m_kind == Kind::goAuto)
        ownGoAuto(m_model);
    else if (m_kind == Kind::connect)
        ownConnect(m_model, m_server);
}

// Follows the kind, so a row gives no room to a server that has nothing to show, and just the
// mark's square to a connected one.
QSize OwnAction::sizeHint() const
{
    switch (m_kind) {
    case Kind::none:
        return {0, 0};
    case Kind::check:
        return QSize(int(m_look.check), int(m_look.check));
    case Kind::connect:
    case Kind::goAuto:
        break;
    }
    return m_button->sizeHint();
}

void OwnAction::paintEvent(QPaintEvent*)
{
    if (m_kind != Kind::check)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QuibGlyph(QStringLiteral("checkmark.circle.fill"), m_look.check)
        .paint(p, QRectF(rect()), QuibTheme::shared().palette().brand);
}
