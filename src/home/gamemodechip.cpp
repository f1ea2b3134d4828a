/*
 * Draws the game-mode capsule and, under it, a line on the running game's ping with an optional
 * hint. A click goes to the switch object, and its change signal, like a change of the tunnel
 * state or palette, leads back to `render`, which sets everything from current values. `line` is
 * the pure part that turns tunnel state and game report into text. `render` also decides whether a
 * change is animated, so that the button and both slots move together.
 */
#include "gamemodechip.h"

#include "core/l10n.h"
#include "design/controls/colorblend.h"
#include "design/controls/focushalo.h"
#include "design/controls/liveline.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/controls/returnkey.h"
#include "design/controls/systemcolors.h"
#include "design/motion/quibtiming.h"
#include "design/motion/quibtransition.h"
#include "design/motion/revealslot.h"
#include "gamemodeswitch.h"
#include "model/appmodel.h"
#include "platform/accessibility.h"

#include <QEnterEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

// ---- the capsule ----------------------------------------------------------

GameModeButton::GameModeButton(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the chip like every other control; the ring follows its capsule.
    setFocusPolicy(Qt::TabFocus);
    FocusHalo::attach(this, FocusHalo::standOff, FocusHalo::Shape::capsule);
    // A toggle for assistive technology: its name, whether game mode is on, and whether a
    // switch is out.
    Accessibility::Description a11y;
    a11y.role = QAccessible::CheckBox;
    a11y.name = [] { return L(GameModeChip::titleText); };
    // These are functions, so assistive technology reads the state of the moment it asks, not that
    // of construction.
    a11y.checked = [this] { return m_on; };
    a11y.busy = [this] { return m_busy; };
    a11y.press = [this] { click(); };
    Accessibility::describe(this, a11y);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, qOverload<>(&QWidget::update));
    // Each step of the animated value repaints the capsule; painting reads the value back from
    // there.
    m_onness.setCallback([this] { update(); });
}

void GameModeButton::keyPressEvent(QKeyEvent* event)
{
    // The base class sees only the keys that the return-key helper didn't take.
    if (!quibReturnPress(this, event))
        QAbstractButton::keyPressEvent(event);
}

// `m_on` changes at once, and with it the badge word and the state told to assistive technology;
// only the colours travel with `m_onness`. Calling it with the present state does nothing, so a
// running animation isn't restarted by every status report.
void GameModeButton::setOn(bool on, bool animated)
{
    if (on == m_on)
        return;
    m_on = on;
    if (animated)
        m_onness.animateTo(on ? 1.0 : 0.0, QuibTiming::spring(m_look.springResponse, m_look.springDamping));
    else
        m_onness.jumpTo(on ? 1.0 : 0.0);
    // The two badge words may differ in width, and so does the size hint.
    updateGeometry();
    update();
    QAccessible::State changed;
    // The flag names what changed, not its new value, so it is set for switching off as well.
    changed.checked = true;
    Accessibility::stateChanged(this, changed);
}

void GameModeButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    update();
    QAccessible::State changed;
    changed.busy = true;
    Accessibility::stateChanged(this, changed);
}

QString GameModeButton::badge() const
{
    return L(m_on ? GameModeChip::onBadge : GameModeChip::offBadge);
}

QColor GameModeButton::labelColor() const
{
    return m_on ? onLabelColor() : QuibTheme::shared().palette().hint;
}

// The title is a lighter purple than the badge plate, blended toward white by the look's share.
QColor GameModeButton::onLabelColor() const
{
    return perceptualBlend(m_look.purple, Qt::white, m_look.towardWhite);
}

QFont GameModeButton::labelFont() const
{
    return QuibFont::subheadline(QFont::DemiBold);
}

QFont GameModeButton::badgeFont() const
{
    return QuibFont::caption(QFont::Bold);
}

// The width adds up glyph, gap, title, gap and badge, plus padding on both sides; the height is
// the tallest of the three plus padding. `paintEvent` repeats these measures, so a change to one
// has to be made in the other, or the content no longer fits the capsule.
QSize GameModeButton::sizeHint() const
{
    const QFontMetrics label(labelFont()), small(badgeFont());
    const int glyph =
        int(std::ceil(QuibGlyph(QStringLiteral("gamecontroller.fill"), m_look.glyph).naturalSize().width()));
    const int badgeWidth = small.horizontalAdvance(badge()) + 2 * m_look.badgePadX;
    const int width = glyph + m_look.itemGap + label.horizontalAdvance(L(GameModeChip::titleText)) +
                      m_look.itemGap + badgeWidth + 2 * m_look.padX;
    const int height = std::max({label.height(), small.height() + 2 * m_look.badgePadY, int(m_look.glyph)}) +
                       2 * m_look.padY;
    return QSize(width, height);
}

void GameModeButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void GameModeButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

void GameModeButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A switch that is out looks the same as a disabled button, though the button stays enabled
    // and still receives clicks.
    if (!isEnabled() || m_busy)
        p.setOpacity(0.6);
    const QRectF box = QRectF(rect());
    // Part-way between the two looks while a switch animates (the spring may overshoot).
    const double t = std::clamp(m_onness.value(), 0.0, 1.0);
    const QuibPalette& palette = QuibTheme::shared().palette();
    QuibGlass glass;
    glass.interactive = true;
    // Fully off, the glass gets no tint at all; halfway, at t = 0.5, it has half the look's tint
    // opacity.
    if (t > 0.0)
        glass.tint = withOpacity(m_look.purple, m_look.onTint * t);
    quibGlassEffect(p, this, quibCapsule(box), glass, m_hovered);

    const QColor ink = perceptualBlend(palette.hint, onLabelColor(), t);
    const QFontMetrics label(labelFont()), small(badgeFont());
    const QString title = L(GameModeChip::titleText);
    const QString badgeText = badge();
    const QuibGlyph glyph(QStringLiteral("gamecontroller.fill"), m_look.glyph);
    const double glyphWidth = std::ceil(glyph.naturalSize().width());
    const double badgeWidth = small.horizontalAdvance(badgeText) + 2 * m_look.badgePadX;
    const double badgeHeight = small.height() + 2 * m_look.badgePadY;
    const double content =
        glyphWidth + m_look.itemGap + label.horizontalAdvance(title) + m_look.itemGap + badgeWidth;
    // The row is centred as a whole, so room beyond the size hint is split evenly between both
    // sides; `x` then walks from item to item.
    double x = box.center().x() - content / 2;
    const double mid = box.center().y();

    glyph.paint(p, QRectF(x, mid - m_look.glyph / 2, glyphWidth, m_look.glyph), ink);
    x += glyphWidth + m_look.itemGap;
    p.setFont(labelFont());
    p.setPen(ink);
    const double textWidth = label.horizontalAdvance(title);
    p.drawText(QRectF(x, box.top(), textWidth + 1, box.height()), Qt::AlignVCenter | Qt::AlignLeft, title);
    x += textWidth + m_look.itemGap;
    const QRectF badgeBox(x, mid - badgeHeight / 2, badgeWidth, badgeHeight);
    // The plate blends from faint ink to purple in step with the title, and the badge word below
    // keeps the title's pen.
    p.fillPath(quibCapsule(badgeBox), perceptualBlend(withOpacity(palette.ink, m_look.badgeOff),
                                                      withOpacity(m_look.purple, m_look.badgeOn), t));
    p.setFont(badgeFont());
    p.drawText(badgeBox, Qt::AlignCenter, badgeText);
}

// ---- the chip -------------------------------------------------------------

std::optional<GameModeChip::Line> GameModeChip::line(VpnStatus vpn, const std::optional<GameStatus>& game)
{
    if (vpn != VpnStatus::connected)
        return std::nullopt;
    // A missing report or field reads as zero or empty, so what follows needs no further checks
    // for absence.
    const GameStatus g = game.value_or(GameStatus{});
    const QStringList running = g.running.value_or(QStringList{});
    const qint64 samples = g.samples.value_or(0), lost = g.lost.value_or(0);
    const qint64 rtt = g.rttMs.value_or(0), jitter = g.jitterMs.value_or(0);
    // One lost sample is enough; with none lost, a jitter of 14 ms still counts as even and 15 ms
    // doesn't.
    const bool uneven = lost > 0 || jitter >= 15;

    QString ping;
    // All samples lost, say 5 of 5, means there is no ping to quote. Without the first test, 0 of
    // 0 would pass for silence too.
    if (samples >= 1 && lost >= samples) {
        ping = QStringLiteral("сервер не отвечает");
    } else {
        // With rtt 42 and jitter 18 the text is "пинг 42 мс, скачки 18 мс · неровно".
        ping = QStringLiteral("пинг ") + QString::number(rtt) + QStringLiteral(" мс, скачки ") +
               QString::number(jitter) + QStringLiteral(" мс");
        if (uneven)
            ping += QStringLiteral(" · неровно");
    }
    std::optional<QString> hint;
    if (game) {
        // Trouble in the local network wins over a heavy download when both are reported, as there
        // is room for one hint.
        if (g.local.value_or(false))
            hint = QStringLiteral("скачки в вашей сети (Wi-Fi, провайдер)");
        else if (g.heavy.value_or(false))
            hint = QStringLiteral("идёт тяжёлая загрузка — пинг может прыгать");
    }
    // Without samples the line is never marked shaky, whatever jitter the report carries.
    const bool shaky = samples > 0 && uneven;
    // With no game running the line either waits or gives the bare ping; the hint is dropped, and
    // `games` stays empty as there is no name to shorten.
    if (running.isEmpty()) {
        if (samples == 0)
            return Line{QStringLiteral("ждёт игру"), false, std::nullopt, {}};
        return Line{ping, shaky, std::nullopt, {}};
    }
    const QString games = running.join(QStringLiteral(", "));
    // Both must be zero: a report with an rtt but no sample count already has a ping worth
    // showing.
    if (samples == 0 && rtt == 0)
        return Line{games + QStringLiteral(" · меряю пинг…"), false, hint, games};
    // The names are returned a second time as the text's prefix, so that `render` can tell by
    // their length where the ping part begins.
    return Line{games + QStringLiteral(" · ") + ping, shaky, hint, games};
}

GameModeChip::GameModeChip(AppModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_switch(new GameModeSwitch(model, this))
{
    Parts& p = m_parts;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(m_look.sidePad, 0, m_look.sidePad, 0);
    column->setSpacing(0); // the slots below take their spacing with them

    p.button = new GameModeButton(this);
    column->addWidget(p.button, 0, Qt::AlignHCenter);
    connect(p.button, &QAbstractButton::clicked, this, [this] {
        // The button stays enabled during a switch, so this check is what keeps a second click
        // from starting another flip.
        if (!m_switch->busy())
            AppModel::detach(m_switch->flip());
    });

    // Changes with every status report: centred by itself, it lays out nothing around it.
    p.line =
        new LiveLine(QStringLiteral("bolt.fill"), m_look.lineGlyph, m_look.lineGap, QuibFont::footnote());
    p.lineSlot = new RevealSlot(p.line, false, this);
    p.lineSlot->setGaps(m_look.spacing, 0);
    column->addWidget(p.lineSlot);

    p.hint = new QuibTextLabel(QString(), QuibFont::caption(), QuibTextLabel::hintRole);
    p.hint->setAlignment(Qt::AlignHCenter);
    p.hint->setWordWrap(true);
    p.hintSlot = new RevealSlot(p.hint, false, this);
    p.hintSlot->setGaps(m_look.spacing, 0);
    column->addWidget(p.hintSlot);

    // Three sources can change what is shown, and each runs the same full render; the direct call
    // at the end takes the first state.
    connect(m_switch, &GameModeSwitch::changed, this, &GameModeChip::render);
    connect(&model, &AppModel::vpnChanged, this, &GameModeChip::render);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, &GameModeChip::render);
    render();
}

void GameModeChip::render()
{
    const Parts& p = m_parts;
    // `m_shownOn` is empty before the first render, which makes that one count as no switch.
    const bool isOn = m_switch->on();
    // A change of `on` animates with the chip's spring; the first state is taken at once.
    const bool switched = m_shownOn && *m_shownOn != isOn;
    m_shownOn = isOn;
    p.button->setOn(isOn, switched);
    // Not disabled while the switch is out: a disabled control hands the keyboard focus on,
    // and the user who just pressed it would lose their place and the new state's word.
    p.button->setBusy(m_switch->busy());
    const QString tip = L(isOn ? tipWhenOn : tipWhenOff);
    if (p.button->toolTip() != tip)
        p.button->setToolTip(tip);

    // Switched off, the chip shows no line even when the tunnel is up and a game is reported.
    const std::optional<Line> l = isOn ? line(m_model.vpn(), m_model.status().game) : std::nullopt;
    const QuibTiming spring = QuibTiming::spring(m_look.springResponse, m_look.springDamping);
    // Only a flip of the mode fades the slots. If the line comes or goes for another reason, such
    // as the tunnel connecting, it does so at once.
    const auto show = [switched, &spring](RevealSlot* slot, bool shown) {
        if (switched)
            slot->setShown(shown, QuibTransition::fade(), spring);
        else
            slot->setShownNow(shown);
    };
    // The new text first: a fade starts from a picture of the content.
    if (l) {
        const QColor color = l->shaky ? SystemColors::yellow() : QuibTheme::shared().palette().hint;
        // For the names "A, B" the length passed is 4, so just those first four characters may be
        // shortened.
        p.line->setColor(color);
        // A long game name gives way; the ping after it stays whole.
        p.line->setText(l->text, l->games.size());
    }
    // Without a line the label keeps its old text, so a fade-out still has something to show.
    show(p.lineSlot, l.has_value());
    // The hint depends on the line: when there is no line, its slot closes too.
    const bool hinted = l && l->hint;
    if (hinted)
        p.hint->setText(L(*l->hint));
    show(p.hintSlot, hinted);
}
