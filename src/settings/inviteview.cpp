/*
 * Shows the record an Invitation holds and turns button presses into calls on that Invitation. A
 * show that is not spontaneous calls load(); the changed signal leads to render(), which drops the
 * old block and has buildBlock() make a new one from the record. The frame, the slot, the progress
 * line and the error line are made once in the constructor and outlive the blocks. Pointers to
 * widgets inside a block are valid only until the next render(), so the slots for copiedChanged
 * and mailFailed test them and then change the current widgets in place.
 */
#include "inviteview.h"

#include "core/l10n.h"
#include "design/controls/displaytext.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibglasssurface.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/kit/quibchoicepopup.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsicon.h"
#include "design/kit/settingsinfo.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingsrowslook.h"
#include "design/kit/settingssection.h"
#include "platform/sharedhelpers.h"
#include "platform/urlopener.h"
#include "screen/fitrow.h"
#include "settings/dividedrows.h"
#include "settings/loadingline.h"
#include "settings/settingsframe.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QShowEvent>

#include <algorithm>

namespace {
// Sizes of the invitation block. qrSide and qrMinSide leave out the white margin: with whitePad on
// both sides the plate is 220 + 32 = 252 wide, or 150 + 32 = 182 at the least, and cardPad makes
// the full card 272. cardRadius is whiteRadius plus cardPad (20 + 10), so the two outlines curve
// around the same centres.
struct InviteLook
{
    int qrScale = 10, qrSide = 220, qrMinSide = 150, whitePad = 16, cardPad = 10, buttonGap = 10,
        rowPadY = 11, lineSpacing = 2;
    double whiteRadius = 20, cardRadius = 30;
};

// The QR image drawn pixel for pixel (no smoothing), scaled to fit its side, on white.
// A narrow window gets a smaller square, down to a side that still scans.
class QrPlate final : public QWidget
{
public:
    explicit QrPlate(QImage image) : m_image(std::move(image))
    {
        // Maximum lets a layout shrink the plate below its size hint but not stretch it.
        // Height-for-width has to be switched on in the policy as well as overridden, since
        // layouts go by the policy.
        QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Maximum);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setObjectName(QStringLiteral("qr"));
    }

    QSize sizeHint() const override { return square(m_look.qrSide); }
    QSize minimumSizeHint() const override { return square(m_look.qrMinSide); }
    bool hasHeightForWidth() const override { return true; }
    // Square up to the hint: a width of 200 asks for a height of 200, while 400 still asks for
    // 252.
    int heightForWidth(int width) const override { return std::min(width, sizeHint().width()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The layout may hand over a rectangle that is not square, so the plate takes the shorter
        // side and is centred along the longer one.
        const double side = std::min(width(), height());
        const QRectF white((width() - side) / 2, (height() - side) / 2, side, side);
        QPainterPath plate;
        plate.addRoundedRect(white, m_look.whiteRadius, m_look.whiteRadius);
        p.fillPath(plate, Qt::white);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        const QRectF room =
            white.adjusted(m_look.whitePad, m_look.whitePad, -m_look.whitePad, -m_look.whitePad);
        // The image is fitted into what the white margin leaves: a side of 252 leaves 220, a side
        // of 182 leaves 150. It is scaled at the origin first and then moved to the middle of that
        // room.
        QRectF target(QPointF(), QSizeF(m_image.size()).scaled(room.size(), Qt::KeepAspectRatio));
        target.moveCenter(room.center());
        p.drawImage(target, m_image);
    }

private:
    QSize square(int qrSide) const { return {qrSide + 2 * m_look.whitePad, qrSide + 2 * m_look.whitePad}; }

    const InviteLook m_look;
    QImage m_image;
};

// Builds the row with the gift icon and two lines of text. It is returned without a parent, so the
// caller has to put it into a layout or parent it.
QWidget* rewardRow(const QString& reward)
{
    const SettingsRowsLook kit;
    const InviteLook look;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("reward"));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(kit.side, look.rowPadY, kit.side, look.rowPadY);
    line->setSpacing(kit.gap);
    line->addWidget(SettingsRows::icon(QStringLiteral("gift.fill"), true), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(look.lineSpacing);
    texts->addWidget(
        new QuibTextLabel(L(QStringLiteral("Награда")), QuibFont::body(), QuibTextLabel::textRole));
    auto* value = new QuibTextLabel(displayableText(reward), QuibFont::caption(), QuibTextLabel::hintRole);
    // The reward is text from the record; as plain text, any markup in it shows as characters
    // instead of being interpreted.
    value->setTextFormat(Qt::PlainText);
    value->setWordWrap(true);
    texts->addWidget(value);
    line->addLayout(texts, 1);
    return box;
}
} // namespace

InviteView::InviteView(Core& core, QWidget* parent)
    : QWidget(parent), m_invitation(new Invitation(core, this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_parts.frame = new SettingsFrame(QStringLiteral("Пригласить друга"), this);
    outer->addWidget(m_parts.frame);
    setWindowTitle(m_parts.frame->windowTitle());
    QVBoxLayout* column = m_parts.frame->column();
    // The slot keeps the block's place above the progress and error lines. render() swaps only
    // what is inside it, so the order of the column stays the same.
    m_blockSlot = new QWidget;
    auto* slot = new QVBoxLayout(m_blockSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_blockSlot);
    m_parts.progress = new LoadingLine(QStringLiteral("Загружаем вашу ссылку…"));
    column->addWidget(m_parts.progress);
    m_parts.errorLine = SettingsRows::errorText(std::nullopt);
    column->addWidget(m_parts.errorLine);
    column->addStretch(1);
    connect(m_invitation, &Invitation::changed, this, &InviteView::render);
    connect(m_invitation, &Invitation::copiedChanged, this, &InviteView::showCopied);
    connect(m_invitation, &Invitation::mailFailed, this, &InviteView::sayMailFailed);
    // Comes last because render() uses the slot, the progress line and the error line made above.
    // It gives the screen its first state before any signal arrives.
    render();
}

void InviteView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Only a show made by the application loads the record again.
    if (!event->spontaneous())
        m_invitation->load();
}

// Changes the button in place, which keeps the rest of the block and any failure text under the
// buttons. With no block there is no button to change; a block built later picks its look from
// copied() instead.
void InviteView::showCopied()
{
    if (m_parts.copy) {
        m_parts.copy->setText(L(QStringLiteral("Скопировано")));
        m_parts.copy->setSymbol(QStringLiteral("checkmark"));
    }
}

// The failure can arrive when no block is shown, and then there is no line to write to. The
// message to copy is taken from the model at this moment, not when the menu was opened.
void InviteView::sayMailFailed()
{
    // Without a mail program the message is still one copy away: the line offers it.
    if (m_parts.shareFailure)
        m_parts.shareFailure->say(
            QStringLiteral(
                "Не удалось открыть почтовую программу. Скопируйте сообщение и отправьте его сами."),
            SettingsError::Copy{QStringLiteral("Скопировать с сообщением"), m_invitation->shareMessage()});
}

void InviteView::openShareMenu(QWidget* button)
{
    // At most one menu is tracked. The QPointer turns null by itself once a closed menu is
    // deleted, so a menu that the user dismissed needs no handling here.
    if (m_parts.shareMenu)
        m_parts.shareMenu->close();
    // The app's own popover, as every other list of choices: a plain menu has the
    // desktop's look and may open past the window's edge.
    const QList<QuibChoiceOption> ways = {
        {QStringLiteral("copy"), QStringLiteral("Скопировать с сообщением")},
        {QStringLiteral("mail"), QStringLiteral("Отправить по почте")}};
    m_parts.shareMenu = new QuibChoicePopup(QString(), QString(), ways, button);
    m_parts.shareMenu->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_parts.shareMenu, &QuibChoicePopup::picked, this, [this](const QString& way) {
        // Closing with WA_DeleteOnClose defers the deletion, so the menu that is still emitting
        // this signal survives until the handler has returned.
        m_parts.shareMenu->close();
        // The old failure is cleared before the new attempt. Done afterwards, it would wipe out a
        // message that sayMailFailed() had written during the attempt.
        if (m_parts.shareFailure)
            m_parts.shareFailure->setText(std::nullopt);
        if (way == u"copy")
            m_invitation->shareByCopy();
        else
            m_invitation->shareByMail();
    });
    m_parts.shareMenu->popUp();
}

// Makes the widgets for one record from top to bottom and stores those that others need in
// m_parts. Optional pieces are left out and their pointers stay null, which relies on render()
// having reset them first. The caller places the returned block in the slot.
QWidget* InviteView::buildBlock(const Referral& ref)
{
    const InviteLook look;
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(SettingsFrameLook().spacing);

    const QImage qr = qrCode(ref.url, look.qrScale);
    // With no image the card is skipped and the link is still offered as text and through the
    // buttons.
    if (!qr.isNull()) {
        auto* card = new QuibGlassSurface(look.cardRadius);
        auto* pad = new QVBoxLayout(card);
        pad->setContentsMargins(look.cardPad, look.cardPad, look.cardPad, look.cardPad);
        m_parts.qr = new QrPlate(qr);
        pad->addWidget(m_parts.qr);
        // Centred at its own width, or narrower when the window is.
        card->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        column->addWidget(card, 0, Qt::AlignHCenter);
    }

    auto* explain =
        new QuibTextLabel(L(QStringLiteral("Друг открывает ссылку или сканирует код, регистрируется и входит "
                                           "в приложение — приглашение засчитано.")),
                          QuibFont::footnote(), QuibTextLabel::hintRole);
    explain->setWordWrap(true);
    explain->setAlignment(Qt::AlignHCenter);
    column->addWidget(explain);

    auto* buttons = new FitRow(look.buttonGap);
    // A rebuild while the link counts as copied must not fall back to the first label, so the
    // state is read from the model.
    const bool copied = m_invitation->copied();
    m_parts.copy =
        new QuibGlassButton(L(copied ? QStringLiteral("Скопировано") : QStringLiteral("Копировать")));
    m_parts.copy->setSymbol(copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
    m_parts.copy->setObjectName(QStringLiteral("copy"));
    connect(m_parts.copy, &QAbstractButton::clicked, m_invitation, &Invitation::copy);
    buttons->addWidget(m_parts.copy, 1);
    // Without an address to share there is no share button, and m_parts.share stays null.
    if (InviteTexts::shareAddress(ref.url)) {
        auto* share = new QuibGlassButton(L(QStringLiteral("Поделиться")), true);
        share->setSymbol(QStringLiteral("square.and.arrow.up"));
        share->setTint(QuibTheme::shared().palette().emeraldStrong);
        // The tint is a colour value read once, so it has to be set again when the palette
        // changes. With the button as context, the connection ends when its block is deleted.
        connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, share,
                [share] { share->setTint(QuibTheme::shared().palette().emeraldStrong); });
        share->setObjectName(QStringLiteral("share"));
        connect(share, &QAbstractButton::clicked, this, [this, share] { openShareMenu(share); });
        buttons->addWidget(share, 1);
        m_parts.share = share;
    }
    column->addWidget(buttons);
    // Starts empty in each new block, so a rebuild also drops an earlier mail failure.
    m_parts.shareFailure = SettingsRows::errorText(std::nullopt);
    m_parts.shareFailure->setObjectName(QStringLiteral("shareFailure"));
    column->addWidget(m_parts.shareFailure);

    // The link and the counters are the service's own texts.
    auto* link = SettingsRows::info(QStringLiteral("Ваша ссылка"), InviteTexts::shownLink(ref.url),
                                    QStringLiteral("link"));
    link->setObjectName(QStringLiteral("link"));
    auto* invited = SettingsRows::info(QStringLiteral("Зарегистрировались"), QString::number(ref.invited),
                                       QStringLiteral("person.badge.plus"));
    invited->setObjectName(QStringLiteral("invited"));
    auto* activated = SettingsRows::info(QStringLiteral("Оформили подписку"), QString::number(ref.activated),
                                         QStringLiteral("crown.fill"));
    activated->setObjectName(QStringLiteral("activated"));
    QList<QWidget*> rows{link, invited, activated};
    // A reward that is absent or an empty string adds no row; the section then has three rows
    // instead of four.
    if (ref.reward && !ref.reward->isEmpty())
        rows << rewardRow(*ref.reward);
    m_parts.section = SettingsRows::section(QStringLiteral("Приглашения"), QStringLiteral("person.2.fill"),
                                            std::nullopt, dividedRows(rows));
    column->addWidget(m_parts.section);

    // The terms address comes from the record, so the link appears only if safeLink() accepts it.
    if (const std::optional<QUrl> terms = safeLink(ref.terms)) {
        auto* termsLink = new QuibPlainButton(L(QStringLiteral("Условия программы")));
        termsLink->setFont(QuibFont::footnote());
        termsLink->setObjectName(QStringLiteral("terms"));
        // Copied for the handler, which runs long after the local optional is gone. The error line
        // can be held as a plain pointer because it belongs to the screen, not to the block.
        const QUrl address = *terms;
        SettingsError* error = m_parts.errorLine;
        connect(termsLink, &QAbstractButton::clicked, termsLink, [address, error] {
            // Nothing on the desktop took the link: the screen's error line, right under
            // the link, says so.
            UrlOpener::open(address, error, [error](const QUrl& url) { error->sayUnopened(url); });
        });
        column->addWidget(termsLink, 0, Qt::AlignHCenter);
        m_parts.terms = termsLink;
    }
    return block;
}

// Brings the widgets in line with the model and may run any number of times. The progress line
// shows only while there is neither a record nor an error; a record and an error can show
// together, as when a reload fails but the record is kept.
void InviteView::render()
{
    const std::optional<Referral>& ref = m_invitation->ref();
    m_parts.progress->setVisible(!ref && !m_invitation->error());
    m_parts.errorLine->setText(m_invitation->error());
    if (m_parts.block) {
        // Hidden at once so that the old and new blocks are never seen together. Deletion waits
        // for the event loop because the change may have started in a click on one of the block's
        // own buttons.
        m_parts.block->hide();
        m_parts.block->deleteLater();
    }
    // Cleared before the early return below, so that without a record no slot can reach a widget
    // about to be deleted.
    m_parts.block = nullptr;
    m_parts.qr = nullptr;
    m_parts.copy = nullptr;
    m_parts.share = nullptr;
    m_parts.shareFailure = nullptr;
    m_parts.section = nullptr;
    m_parts.terms = nullptr;
    m_blockSlot->setVisible(ref.has_value());
    if (!ref)
        return;
    m_parts.block = buildBlock(*ref);
    m_blockSlot->layout()->addWidget(m_parts.block);
}
