/*
 * Shows the model's message line as a glass banner and clears that line again. The model holds the
 * truth: a tap, the end of a wait or the screen's leaving changes the model, and messageChanged
 * brings the change back to follow(), which sets the text and starts the move. One presence value
 * from 0 to 1 drives both the fade and the place, and onFrame() turns it into opacity, geometry
 * and visibility. The owner gives the resting place through setRestGeometry(), on top of which the
 * slide is computed.
 */
#include "messagebanner.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/kit/copybutton.h"
#include "design/motion/litegraphics.h"
#include "design/motion/quibframeclock.h"
#include "model/appmodel.h"
#include "platform/announcer.h"
#include "platform/desktopprobes.h"
#include "platform/scopedwait.h"
#include "platform/urlopener.h"

#include <QAccessible>
#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
AppModel::Sleeper& sleeperSlot()
{
    // One slot for all banners; replacing it affects waits started afterwards, not those already
    // running.
    static AppModel::Sleeper sleeper = ScopedWait::realSleeper();
    return sleeper;
}

QuibGlass bannerGlass(double tint)
{
    QColor orange = QuibTheme::shared().palette().orange;
    orange.setAlphaF(tint);
    return QuibGlass{orange, false};
}
} // namespace

void MessageBanner::setSleeper(AppModel::Sleeper sleeper)
{
    sleeperSlot() = std::move(sleeper);
}

void MessageBanner::resetSleeper()
{
    sleeperSlot() = ScopedWait::realSleeper();
}

MessageBanner::MessageBanner(AppModel& model, QWidget* parent)
    : QuibGlassSurface(16, {}, parent), m_model(model),
      m_label(new QuibTextLabel(
          QString(), QuibFont::footnote(), [](const QuibPalette& p) { return p.orange; }, this))
{
    setCornerRadius(m_look.radius);
    setGlass(bannerGlass(m_look.tint));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(m_look.padX, m_look.padY, m_look.padX, m_look.padY);
    box->setSpacing(2);
    box->addWidget(m_label);
    m_copy = new CopyButton(this);
    box->addWidget(m_copy, 0, Qt::AlignHCenter);
    m_copy->offerInMenu(this, [this] { return m_label->text(); });
    setCursor(Qt::PointingHandCursor);
    // The glass holds a finished colour, not a role, so it has to be mixed again when the palette
    // changes.
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this,
            [this] { setGlass(bannerGlass(m_look.tint)); });
    connect(&m_model, &AppModel::messageChanged, this, &MessageBanner::follow);
    m_presence.setCallback([this] { onFrame(); });
    // Hidden first, then follow(): with no message follow() returns at once and the banner stays
    // hidden, while a message already in the model shows it straight away.
    hide();
    follow();
}

QString MessageBanner::shownLabel() const
{
    return m_label->text();
}

int MessageBanner::heightForWidth(int width) const
{
    // isHidden() asks whether the button itself was hidden, not whether it is on screen, so the
    // height is right before the banner is shown too. At width 320 the label gets 320 - 2 * 16 =
    // 288.
    const int copy = m_copy->isHidden() ? 0 : layout()->spacing() + m_copy->sizeHint().height();
    return m_label->heightForWidth(width - 2 * m_look.padX) + copy + 2 * m_look.padY;
}

QSize MessageBanner::sizeHint() const
{
    const int width = 320;
    return {width, heightForWidth(width)};
}

void MessageBanner::follow()
{
    const std::optional<QString> text = m_model.message();
    // The same text set again changes nothing here, so it does not restart the wait.
    if (text == m_text)
        return;
    m_text = text;
    // Raised for a vanished text as well, which makes the wait of the old text void.
    const quint64 wait = ++m_wait;
    // Settled before shownChanged goes out, as the button's visibility is part of the height an
    // owner may ask for.
    m_copy->follow(text);
    if (!text) {
        moveTo(false);
        Q_EMIT shownChanged(false);
        return;
    }
    m_label->setText(L(*text));
    moveTo(true);
    Q_EMIT shownChanged(true);
    Announcer::shared().announce(m_label->text(), this);

    // The sleeper may call back after the banner is destroyed, so the callback holds a guarded
    // pointer.
    QPointer<MessageBanner> self(this);
    const QString shown = *text;
    sleeperSlot()(m_look.clearAfter, this, [self, wait, shown] {
        if (self && self->m_wait == wait)
            self->clearIfStill(shown);
    });
}

void MessageBanner::setRestGeometry(const QRect& rest)
{
    m_rest = rest;
    onFrame();
}

void MessageBanner::moveTo(bool shown)
{
    if (shown) {
        show();
        raise();
    }
    const double end = shown ? 1.0 : 0.0;
    // Read once per move, so a change of the setting halfway does not make the banner leap.
    m_slides = !LiteGraphics::shared().value();
    const bool unchanged = !m_presence.animating() && m_presence.value() == end;
    const bool unseen = !parentWidget() || !parentWidget()->isVisible();
    // Without an animation the value goes straight to its end; that covers a parent nobody sees,
    // reduced motion and an instant frame clock.
    if (unchanged || unseen || DesktopProbes::shared().reduceMotion() || QuibFrameClock::shared().instant()) {
        m_presence.jumpTo(end);
        // The value is at its end already, so the geometry and visibility are settled by hand and
        // not left to the jump's callback.
        if (unchanged)
            onFrame();
        return;
    }
    m_presence.animateTo(end, QuibTiming::spring(m_look.response, m_look.damping));
    onFrame();
}

void MessageBanner::onFrame()
{
    // Keeps the opacity valid and the banner from passing its resting place, whatever the spring
    // yields.
    const double p = std::clamp(m_presence.value(), 0.0, 1.0);
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (m_presence.animating()) {
        if (!fade) {
            // Only while it moves: at rest the banner draws straight to the window.
            fade = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(fade);
        }
        fade->setOpacity(p);
    } else if (fade) {
        // Removing the effect also deletes it, so the next move creates a new one.
        setGraphicsEffect(nullptr);
    }
    // From just above the top edge to its place.
    const int above = m_slides ? int(std::lround((1.0 - p) * (m_rest.bottom() + 1))) : 0;
    // With a rest of y 12 and height 40, bottom() + 1 is 52. At p = 0 the banner sits at y -40,
    // just out of sight; at p = 0.25 it is lifted by 39, to y -27.
    setGeometry(m_rest.translated(0, -above));
    // The first frame of an entrance has p = 0 as well, so the value alone must not hide the
    // banner.
    if (!m_presence.animating() && p == 0.0)
        hide();
}

void MessageBanner::clearIfStill(const QString& text)
{
    // A newer text in the model is left alone.
    if (m_model.message() == text)
        m_model.setMessage(std::nullopt);
}

void MessageBanner::screenGone()
{
    // The pending wait ends with the screen; what it would have compared, compare now.
    ++m_wait;
    if (m_text)
        clearIfStill(*m_text);
}

void MessageBanner::copyShown() const
{
    QGuiApplication::clipboard()->setText(m_copy->textOr(m_label->text()));
}

void MessageBanner::sayUnopened(const QUrl& url)
{
    const QString text = UrlOpener::failureText(url);
    // The offer is made before the message is set, because the message leads to follow(), where
    // the button is matched to the text.
    m_copy->offerWhile(text, CopyButton::unopened(url));
    m_model.setMessage(text);
}

void MessageBanner::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Nothing is hidden here: the cleared line comes back through follow(), which plays the
        // exit.
        m_model.setMessage(std::nullopt);
        event->accept();
        return;
    }
    QuibGlassSurface::mousePressEvent(event);
}
