/*
 * A capsule button that shows the current option and opens a list of the others. A click toggles
 * the list; a pick goes to the caller's function, which is expected to bring the new value back
 * through setValue, and then the list closes. Whether the focus ring shows hangs on
 * m_keyboardFocus, which the focus events and the closing of the list keep up to date.
 */
#include "quibchoice.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibtheme.h"
#include "design/controls/returnkey.h"
#include "design/kit/inputmodality.h"
#include "design/kit/quibchoicepopup.h"
#include "platform/accessibility.h"

#include <QFocusEvent>
#include <QPainter>

#include <cmath>

namespace {
const QString chevrons = QStringLiteral("chevron.up.chevron.down");

// The focus reasons that count as coming from the keyboard.
bool isKeyboardReason(Qt::FocusReason r)
{
    return r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason;
}
} // namespace

QuibChoice::QuibChoice(QString title, QString value, QList<QuibChoiceOption> options,
                       std::function<void(QString)> set, QWidget* parent)
    : QAbstractButton(parent), m_title(std::move(title)), m_value(std::move(value)),
      m_options(std::move(options)), m_set(std::move(set))
{
    setFont(QuibFont::subheadline(QFont::Medium));
    setAttribute(Qt::WA_Hover);
    // Tab reaches the button, but a click doesn't move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QuibTheme::follow(this);
    connect(this, &QAbstractButton::clicked, this, [this] { setOpen(!isOpen()); });
    // A pop-up button: named by its row's title, its value the current option.
    Accessibility::Description a11y;
    a11y.role = QAccessible::ComboBox;
    a11y.name = [this] { return L(m_title); };
    a11y.value = [this] { return shownLabel(); };
    a11y.description = a11y.value;
    Accessibility::describe(this, a11y);
}

// Doesn't call m_set, so the caller can store a pick and set it here without a loop.
void QuibChoice::setValue(const QString& value)
{
    if (value == m_value)
        return;
    m_value = value;
    Accessibility::valueChanged(this);
    updateGeometry();
    update();
}

QuibChoicePopup* QuibChoice::popup() const
{
    return m_popup;
}

bool QuibChoice::isOpen() const
{
    // A list that exists but is hidden counts as closed.
    return m_popup && m_popup->isVisible();
}

QString QuibChoice::shownLabel() const
{
    for (const QuibChoiceOption& o : m_options)
        if (o.key == m_value)
            return L(o.label);
    // A value that matches no option is shown itself, looked up like a label.
    return L(m_value);
}

void QuibChoice::setOpen(bool open)
{
    // Past this check a request to close means the list is visible, so m_popup can't be null
    // below.
    if (open == isOpen())
        return;
    if (!open) {
        m_popup->close();
        return;
    }
    // Each opening builds a new list from the current value and options; the old one deletes
    // itself on closing.
    m_popup = new QuibChoicePopup(m_title, m_value, m_options, this);
    m_popup->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_popup, &QuibChoicePopup::picked, this, &QuibChoice::pick);
    connect(m_popup, &QuibChoicePopup::closed, this, [this] {
        // The focus comes back from the list: the ring shows only if the keyboard picked.
        m_keyboardFocus = isKeyboardReason(InputModality::focusReason());
        // openChanged(false) comes from here and not from the closing branch above, so a list that
        // closes by itself reports it too.
        update();
        Q_EMIT openChanged(false);
    });
    m_popup->popUp();
    Q_EMIT openChanged(true);
}

void QuibChoice::pick(const QString& key)
{
    // Called even for the current option: the caller may re-apply it.
    QPointer<QuibChoice> self(this);
    // Calling an empty std::function would throw.
    if (m_set)
        m_set(key);
    // The caller may have rebuilt its screen, picker included.
    if (self)
        setOpen(false);
}

QSize QuibChoice::sizeHint() const
{
    const QFontMetricsF fm(font());
    // The same glyph size as in paintEvent; change both together or the content won't fit the
    // hint.
    const QuibGlyph glyph(chevrons, QuibFont::caption2().pointSizeF() / 0.75);
    const double w =
        fm.horizontalAdvance(shownLabel()) + m_look.gap + glyph.naturalSize().width() + 2 * m_look.padX;
    const double h = std::max(fm.height(), glyph.naturalSize().height()) + 2 * m_look.padY;
    return {int(std::ceil(w)), int(std::ceil(h))};
}

bool QuibChoice::hitButton(const QPoint& pos) const
{
    // The corners outside the capsule don't take clicks.
    return quibCapsule(QRectF(rect())).contains(pos);
}

void QuibChoice::paintEvent(QPaintEvent*)
{
    const QuibPalette& pal = QuibTheme::shared().palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    quibGlassEffect(p, this, quibCapsule(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)),
                    QuibGlass{std::nullopt, true}, underMouse());
    // Set after the glass is drawn, so a press fades only the label and the chevrons; the ring
    // goes back to full opacity.
    if (isDown())
        p.setOpacity(0.7);
    const QFontMetricsF fm(font());
    const QuibGlyph glyph(chevrons, QuibFont::caption2().pointSizeF() / 0.75);
    const QSizeF gs = glyph.naturalSize();
    const double textW = fm.horizontalAdvance(shownLabel());
    // Centres label, gap and glyph as one: at width 120 with 60, 4 and 8 the text starts at 24 and
    // the glyph at 88.
    const double x = (width() - (textW + m_look.gap + gs.width())) / 2.0;
    p.setFont(font());
    p.setPen(pal.brand);
    p.drawText(QRectF(x, 0, textW + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, shownLabel());
    glyph.paint(p, QRectF(x + textW + m_look.gap, (height() - gs.height()) / 2.0, gs.width(), gs.height()),
                pal.brand);
    if (focusRingShown()) {
        p.setOpacity(1.0);
        quibFocusCapsule(p, QRectF(rect()));
    }
}

void QuibChoice::keyPressEvent(QKeyEvent* event)
{
    // Only a key that quibReturnPress doesn't take goes on to the button's own handling.
    if (!quibReturnPress(this, event))
        QAbstractButton::keyPressEvent(event);
}

void QuibChoice::focusInEvent(QFocusEvent* event)
{
    // Coming back with its window keeps what the focus was.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        m_keyboardFocus = isKeyboardReason(event->reason());
    QAbstractButton::focusInEvent(event);
}

void QuibChoice::focusOutEvent(QFocusEvent* event)
{
    // Losing the focus to another window or a popup keeps the flag; focusInEvent skips the same
    // two reasons, so the ring comes back as it was.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}
