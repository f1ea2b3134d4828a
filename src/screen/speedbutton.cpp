/*
 * Draws the ping-test button from the model's state and starts the test on a click. The probing
 * and busy signals lead to refresh, which sets the enabled state, the spinner, the size and what
 * accessibility is told. A change in the number of probe results plays a haptic and a bounce of
 * the icon. The text, the size hint and the painting ask the model directly, so they agree on
 * whether a test is running.
 */
#include "speedbutton.h"

#include "design/controls/quibplainbutton.h"
#include "design/controls/returnkey.h"
#include "platform/accessibility.h"

#include <QKeyEvent>

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibtheme.h"
#include "model/appmodel.h"
#include "platform/haptics.h"

#include <QFontMetricsF>
#include <QPainter>

SpeedButton::SpeedButton(AppModel& model, QWidget* parent)
    : QAbstractButton(parent), m_model(model), m_probeCount(model.probe().size()),
      m_spinner([this] { update(); })
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    QuibTheme::follow(this);
    m_bounce.setCallback([this] { update(); });
    connect(&model, &AppModel::probingChanged, this, &SpeedButton::refresh);
    connect(&model, &AppModel::busyChanged, this, &SpeedButton::refresh);
    connect(&model, &AppModel::probeChanged, this, &SpeedButton::onProbe);
    setFocusPolicy(Qt::TabFocus);
    Accessibility::Description a11y;
    a11y.name = [this] { return shownText(); };
    a11y.busy = [this] { return m_model.probing(); };
    Accessibility::describe(this, a11y);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The model reports refusals and failures on its message line.
        AppModel::detach(m_model.measure());
    });
    refresh();
}

void SpeedButton::onProbe()
{
    const qsizetype count = m_model.probe().size();
    // Only the number of results counts: going from 3 to 5 plays the effect, while a signal that
    // leaves it at 5 does nothing. The constructor takes the model's count at that time, so
    // results already there play nothing either.
    if (count == m_probeCount)
        return;
    m_probeCount = count;
    Haptics::shared().request(Haptics::Kind::success);
    // Ends at 1.0, the resting scale, so the icon returns to its normal size.
    m_bounce.play(
        QuibKeyframes(1.0).to(1.2, 0.12, QuibBezier::easeOut()).to(1.0, 0.3, QuibBezier::decelerate()));
}

void SpeedButton::refresh()
{
    setEnabled(!m_model.probing() && !m_model.busy());
    // A hidden button keeps its spinner still. showEvent calls refresh again, which starts it if a
    // test is running by then.
    m_spinner.setRunning(isVisible() && m_model.probing());
    // The text shown during a test differs in length from the idle one, so the layout has to ask
    // for the size again.
    updateGeometry();
    update();
    // refresh also runs on busy changes and on show, so accessibility is told only when probing
    // really changed. The busy flag is set both when a test begins and when it ends: it names the
    // state that changed, not its new value.
    if (m_wasProbing != m_model.probing()) {
        m_wasProbing = m_model.probing();
        Accessibility::nameChanged(this);
        QAccessible::State busy;
        busy.busy = true;
        Accessibility::stateChanged(this, busy);
    }
}

void SpeedButton::keyPressEvent(QKeyEvent* event)
{
    if (!quibReturnPress(this, event))
        QAbstractButton::keyPressEvent(event);
}

void SpeedButton::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason r = event->reason();
    // Focus that comes for another reason, such as the window becoming active again, shows no
    // ring.
    m_keyboardFocus = r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
    update();
}

void SpeedButton::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
    update();
}

bool SpeedButton::focusRingShown() const
{
    return m_keyboardFocus && hasFocus();
}

void SpeedButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    refresh();
}

void SpeedButton::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    m_spinner.setRunning(false);
}

QString SpeedButton::shownText() const
{
    return L(m_model.probing() ? QStringLiteral("Проверяю пинг серверов…")
                               : QStringLiteral("Проверить пинг"));
}

QSize SpeedButton::sizeHint() const
{
    const QFontMetricsF fm(QuibFont::subheadline(QFont::DemiBold));
    // Both paddings, icon and gap take 2 * 20 + 18 + 10 = 68, so a text 120.3 wide gives 189 after
    // rounding up. The height is 28 + 2 * 11 = 50.
    return QSize(
        int(std::ceil(2 * m_look.padX + m_look.symbol + m_look.spacing + fm.horizontalAdvance(shownText()))),
        int(m_look.minHeight));
}

QSize SpeedButton::minimumSizeHint() const
{
    return sizeHint();
}

void SpeedButton::paintEvent(QPaintEvent*)
{
    const QuibPalette& pal = QuibTheme::shared().palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(m_look.disabledOpacity);
    const QRectF r(rect());
    quibGlassEffect(p, this, quibCapsule(r), QuibGlass{std::nullopt, true}, underMouse());
    const QFont font = QuibFont::subheadline(QFont::DemiBold);
    const QString text = shownText();
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text);
    const double total = m_look.symbol + m_look.spacing + textWidth;
    // Icon, gap and text are centred as one group: with a text 122 wide in a button 190 wide, the
    // group takes 150 and starts at 20.
    double x = r.center().x() - total / 2;
    const QRectF icon(x, r.center().y() - m_look.symbol / 2, m_look.symbol, m_look.symbol);
    if (m_model.probing()) {
        m_spinner.paint(p, icon.adjusted(2, 2, -2, -2), pal.hint);
    } else {
        // The glyph grows around the icon's centre, to 21.6 at a scale of 1.2. The text is placed
        // from the unscaled size, so it stays still during the bounce.
        const double s = m_look.symbol * m_bounce.value();
        QuibGlyph(QStringLiteral("gauge.with.dots.needle.67percent"), s)
            .paint(p, QRectF(icon.center() - QPointF(s / 2, s / 2), QSizeF(s, s)), pal.brand);
    }
    x += m_look.symbol + m_look.spacing;
    p.setFont(font);
    p.setPen(pal.text);
    p.drawText(QRectF(x, r.top(), textWidth + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    if (focusRingShown())
        QuibPlainButton::paintFocusRing(p, QRectF(rect()));
}
