/*
 * Builds the crash card and runs its one-shot report. A press on send marks the card busy and
 * starts a detached coroutine, whose reply becomes the result text. `m_sending` and `m_result` are
 * the whole state, and `refresh` turns them into label, buttons and colours, so a change to either
 * must be followed by it. A status without a crash clears a finished result.
 */
#include "crashbanner.h"

#include "core/l10n.h"
#include "design/controls/glyphview.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/kit/busyglassbutton.h"
#include "design/kit/inview.h"
#include "design/motion/revealslot.h"
#include "model/appmodel.h"
#include "model/reportsending.h"
#include "platform/haptics.h"

#include "screen/fitrow.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

QuibGlass bannerGlass(double tint)
{
    QColor c = QuibTheme::shared().palette().orange;
    c.setAlphaF(float(tint));
    return QuibGlass{c, false};
}

// Watches the slot's height; once it has grown to hold the whole card, the slot is brought into
// view after the layouts of that turn have settled.
class SlotWatch final : public QObject
{
public:
    // The watcher is the slot's child, so it lives exactly as long as the slot it filters and its
    // plain pointer stays valid.
    explicit SlotWatch(RevealSlot* slot) : QObject(slot), m_slot(slot) { slot->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_slot && event->type() == QEvent::Resize) {
            const auto* resize = static_cast<QResizeEvent*>(event);
            // Only growth counts, so a slot that is closing or being squeezed never scrolls the
            // screen. The call is queued because the layouts are still moving during the resize,
            // and guarded because the slot may be gone by the time it runs.
            if (m_slot->isShown() && whole() && resize->size().height() > resize->oldSize().height())
                QMetaObject::invokeMethod(
                    m_slot, [slot = QPointer<RevealSlot>(m_slot)] { InView::bring(slot); },
                    Qt::QueuedConnection);
        }
        // The event is only observed; the slot still handles its own resize.
        return false;
    }

private:
    // The card has all its room: the slot's spring may settle a hair short of 1.
    bool whole() const
    {
        const QWidget* card = m_slot->content();
        // The card's rectangle is taken in the slot's coordinates: at the top left with 120 px of
        // height, it is not whole in a slot 119 px high, but is at 120, given enough width.
        return card && m_slot->rect().contains(QRect(card->mapTo(m_slot, QPoint()), card->size()));
    }

    RevealSlot* m_slot;
};

} // namespace

void CrashBanner::keepInView(RevealSlot* slot)
{
    new SlotWatch(slot);
}

// The base class is built before `m_look`, so its radius and tint are read from temporary looks
// rather than from the member.
CrashBanner::CrashBanner(AppModel& model, QWidget* parent)
    : QuibGlassSurface(CrashBannerLook{}.radius, bannerGlass(CrashBannerLook{}.tint), parent), m_model(model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(m_look.pad, m_look.pad, m_look.pad, m_look.pad);
    column->setSpacing(m_look.spacing);

    auto* label = new QHBoxLayout;
    label->setSpacing(m_look.iconGap);
    m_icon = new GlyphView(QStringLiteral("exclamationmark.triangle.fill"), m_look.icon, this);
    label->addWidget(m_icon, 0, Qt::AlignTop);
    m_text = new QuibTextLabel(QString(), QuibFont::subheadline(), QuibTextLabel::textRole, this);
    m_text->setWordWrap(true);
    // The label can show an error text from the reply, which must not be interpreted as markup.
    m_text->setTextFormat(Qt::PlainText);
    label->addWidget(m_text, 1);
    column->addLayout(label);

    auto* row = new FitRow(m_look.buttonSpacing, this);
    m_parts.buttons = row;
    m_parts.send = new BusyGlassButton(L(QStringLiteral("Отправить отчёт")), L(QStringLiteral("Отправляю…")),
                                       true, m_parts.buttons);
    m_parts.send->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_parts.send, &QAbstractButton::clicked, this, &CrashBanner::send);
    row->addWidget(m_parts.send, 1);
    m_parts.decline = new QuibGlassButton(L(QStringLiteral("Не отправлять")), false, m_parts.buttons);
    connect(m_parts.decline, &QAbstractButton::clicked, this, &CrashBanner::decline);
    row->addWidget(m_parts.decline);
    column->addWidget(m_parts.buttons);

    // The home screen takes the card away once the crash is no longer reported; when it
    // comes back it starts over.
    connect(&m_model, &AppModel::statusChanged, this, [this] {
        // A status that doesn't say whether there was a crash counts as no crash.
        if (!m_model.status().crashed.value_or(false))
            reset();
    });
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, [this] {
        // The glass holds a copy of the palette's orange, so it has to be made anew for the new
        // palette.
        setGlass(bannerGlass(m_look.tint));
        refresh();
    });
    refresh();
}

QString CrashBanner::shownText() const
{
    return m_text->text();
}

void CrashBanner::send()
{
    // One send at a time, and none once an outcome is shown; only `reset` opens the way for
    // another.
    if (m_sending || m_result)
        return;
    m_sending = true;
    refresh();
    AppModel::detach(deliver(this, &m_model));
}

void CrashBanner::decline()
{
    // No guard: each press sends its own decline.
    AppModel::detach(m_model.dismissCrash());
}

// Static, with guarded pointers, because the card may be destroyed while the report is on its way;
// the reply is then dropped. The model is checked before the send, the card after it.
QCoro::Task<> CrashBanner::deliver(QPointer<CrashBanner> self, QPointer<AppModel> model)
{
    if (!model)
        co_return;
    BugRequest request{reportText, QString(), true, false};
    const BugResult reply = co_await sendReport(model, std::move(request));
    if (!self)
        co_return;
    // Cleared before the result is set, since `setResult` refreshes the card from both.
    self->m_sending = false;
    // A reply that doesn't say it was sent counts as a failure and shows its own error text, or a
    // general one if it has none. A successful reply with id 17 puts 17 in place of the %@.
    if (reply.sent.value_or(false)) {
        self->setResult(reply.id ? L(QStringLiteral("Отчёт отправлен, номер %@. Спасибо!"), {*reply.id})
                                 : L(QStringLiteral("Отчёт отправлен. Спасибо!")));
    } else {
        self->setResult(reply.error ? *reply.error : QStringLiteral("Не отправилось"));
    }
}

void CrashBanner::setResult(std::optional<QString> result)
{
    const bool changed = result != m_result;
    m_result = std::move(result);
    if (changed)
        Haptics::shared().request(Haptics::Kind::success);
    refresh();
}

void CrashBanner::reset()
{
    // A banner that comes back starts over, unless a send is still on its way.
    if (m_sending || !m_result)
        return;
    m_result.reset();
    refresh();
}

void CrashBanner::refresh()
{
    const QuibPalette& p = QuibTheme::shared().palette();
    m_icon->setColor(p.orange);
    m_text->setText(L(m_result ? *m_result : promptText));
    m_parts.buttons->setVisible(!m_result);
    m_parts.send->setBusy(m_sending);
    m_parts.send->setTint(p.orange);
    m_parts.send->setEnabled(!m_sending);
    m_parts.decline->setEnabled(!m_sending);
    // The result and the prompt may wrap to different heights, and the buttons come and go, so the
    // layout has to ask for the size again.
    updateGeometry();
}
