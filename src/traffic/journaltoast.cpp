/*
 * Fades a text in over the bottom of the parent, holds it and fades it out. showText() sends
 * m_shown towards 1 and starts a wait that ends in dismiss(), which sends it back to 0; the
 * value's callback repaints and finally hides the widget. m_text tells whether a text is up, while
 * m_drawn is what gets painted and outlives it during the fade.
 */
#include "journaltoast.h"

#include "design/controls/quibfont.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibtheme.h"
#include "design/motion/quibtiming.h"
#include "platform/announcer.h"
#include "platform/desktopprobes.h"
#include "platform/haptics.h"

#include <QAccessible>
#include <QEvent>
#include <QPainter>

#include <memory>

// The parent must not be null: its resizes are watched from here on.
JournalToast::JournalToast(QWidget* parent) : QWidget(parent)
{
    // The widget covers its whole parent, so clicks have to pass through to what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_shown.setCallback([this] {
        update();
        // Both conditions are needed: a new text starts with the value still at 0 and must not be
        // hidden.
        if (m_shown.value() <= 0.0 && !m_text)
            hide();
    });
    parent->installEventFilter(this);
    QuibTheme::follow(this);
    hide();
}

void JournalToast::showText(const QString& text)
{
    m_text = text;
    m_drawn = text;
    // It paints its text: a reader finds it by this name.
    setAccessibleName(text);
    changed();
    QWidget::show();
    raise();
    place();
    m_shown.animateTo(1.0, QuibTiming::spring(m_look.response, m_look.damping));
    Announcer::shared().announce(text, this);

    // A wait per text; a newer text ends the older wait without touching the toast.
    delete std::exchange(m_wait, new QObject(this));
    QPointer<QObject> token(m_wait);
    QPointer<JournalToast> self(this);
    // With texts at 0 s and 1 s, the first wait would otherwise take the second text away at 1.5
    // s; now it stays until 2.5 s.
    m_sleeper(m_look.stay, m_wait, [self, token] {
        if (self && token)
            self->dismiss();
    });
}

void JournalToast::dismiss()
{
    delete std::exchange(m_wait, nullptr);
    // A second call ends here, without another haptic or animation.
    if (!m_text)
        return;
    m_text.reset();
    changed();
    m_shown.animateTo(0.0, QuibTiming::spring(m_look.response, m_look.damping));
}

void JournalToast::changed()
{
    Haptics::shared().request(Haptics::Kind::success);
}

QRectF JournalToast::cardRect() const
{
    // For a parent 400 wide the text may take 336; one 100 wide gives a card of 132 at x 134.
    const QFont font = QuibFont::footnote();
    const QFontMetrics fm(font);
    const double maxText = std::max(0, width() - 2 * m_look.margin - 2 * m_look.padX);
    const QRect bound = fm.boundingRect(QRect(0, 0, int(maxText), fm.height() * m_look.maxLines),
                                        Qt::TextWordWrap | Qt::AlignCenter, m_drawn);
    const double w = std::min<double>(bound.width(), maxText) + 2 * m_look.padX;
    const double h = std::min(bound.height(), fm.height() * m_look.maxLines) + 2 * m_look.padY;
    return {(width() - w) / 2, height() - m_look.margin - m_look.bottomExtra - h, w, h};
}

void JournalToast::place()
{
    if (parentWidget())
        setGeometry(parentWidget()->rect());
}

bool JournalToast::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void JournalToast::paintEvent(QPaintEvent*)
{
    const double t = std::clamp(m_shown.value(), 0.0, 1.0);
    if (t <= 0.0 || m_drawn.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(t);
    const bool move = !DesktopProbes::shared().reduceMotion();
    // At t = 0.25 the card sits 18 px below its final place.
    const QRectF card = cardRect().translated(0, move ? (1.0 - t) * m_look.rise : 0.0);
    quibGlassEffect(p, this, quibRoundedRect(card, m_look.radius), QuibGlass{});
    p.setFont(QuibFont::footnote());
    p.setPen(QuibTheme::shared().palette().text);
    const QFontMetrics fm(p.font());
    const QRectF textRect = card.adjusted(m_look.padX, m_look.padY, -m_look.padX, -m_look.padY);
    p.save();
    // Text wrapping beyond maxLines is taller than the card, so the excess is cut off here.
    p.setClipRect(textRect.adjusted(0, 0, 0, 1));
    p.drawText(textRect, Qt::TextWordWrap | Qt::AlignCenter, m_drawn);
    p.restore();
}
