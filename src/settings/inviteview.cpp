#include "inviteview.h"

#include "core/core.h"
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
#include "platform/haptics.h"
#include "platform/sharedhelpers.h"
#include "platform/urlopener.h"
#include "settings/dividedrows.h"
#include "settings/loadingline.h"
#include "core/currenterror.h"
#include "screen/fitrow.h"
#include "settings/settingsframe.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QShowEvent>

#include <algorithm>

namespace {
struct InviteLook
{
    double timeout = 30;
    int qrScale = 10, qrSide = 220, qrMinSide = 150, whitePad = 16, cardPad = 10, buttonGap = 10, rowPadY = 11, lineSpacing = 2;
    double whiteRadius = 20, cardRadius = 30;
};

// The QR image drawn pixel for pixel (no smoothing), scaled to fit its side, on white.
// A narrow window gets a smaller square, down to a side that still scans.
class QrPlate : public QWidget
{
public:
    explicit QrPlate(QImage image) : m_image(std::move(image))
    {
        QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Maximum);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setObjectName(QStringLiteral("qr"));
    }

    QSize sizeHint() const override { return square(m_look.qrSide); }
    QSize minimumSizeHint() const override { return square(m_look.qrMinSide); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return std::min(width, sizeHint().width()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double side = std::min(width(), height());
        const QRectF white((width() - side) / 2, (height() - side) / 2, side, side);
        QPainterPath plate;
        plate.addRoundedRect(white, m_look.whiteRadius, m_look.whiteRadius);
        p.fillPath(plate, Qt::white);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        const QRectF room = white.adjusted(m_look.whitePad, m_look.whitePad, -m_look.whitePad, -m_look.whitePad);
        QRectF target(QPointF(), QSizeF(m_image.size()).scaled(room.size(), Qt::KeepAspectRatio));
        target.moveCenter(room.center());
        p.drawImage(target, m_image);
    }

private:
    QSize square(int qrSide) const { return {qrSide + 2 * m_look.whitePad, qrSide + 2 * m_look.whitePad}; }

    const InviteLook m_look;
    QImage m_image;
};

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
    texts->addWidget(new QuibTextLabel(L(QStringLiteral("Награда")), QuibFont::body(), QuibTextLabel::textRole));
    auto* value = new QuibTextLabel(displayableText(reward), QuibFont::caption(), QuibTextLabel::hintRole);
    value->setTextFormat(Qt::PlainText);
    value->setWordWrap(true);
    texts->addWidget(value);
    line->addLayout(texts, 1);
    return box;
}
} // namespace

namespace InviteTexts {
QString shownLink(const QString& url)
{
    QString out = url;
    return out.remove(QStringLiteral("https://"));
}

QString shareMessage(const QString& url)
{
    return L(QStringLiteral("Попробуй QUIB:")) + u' ' + url;
}

std::optional<QUrl> shareAddress(const QString& url)
{
    const QUrl address(url, QUrl::StrictMode);
    if (url.isEmpty() || !address.isValid())
        return std::nullopt;
    return address;
}
} // namespace InviteTexts

InviteView::InviteView(Core& core, QWidget* parent) : QWidget(parent), m_core(core)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new SettingsFrame(QStringLiteral("Пригласить друга"), this);
    outer->addWidget(m_frame);
    setWindowTitle(m_frame->windowTitle());
    QVBoxLayout* column = m_frame->column();
    m_blockSlot = new QWidget;
    auto* slot = new QVBoxLayout(m_blockSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_blockSlot);
    m_progress = new LoadingLine(QStringLiteral("Загружаем вашу ссылку…"));
    column->addWidget(m_progress);
    m_errorLine = SettingsRows::errorText(std::nullopt);
    column->addWidget(m_errorLine);
    column->addStretch(1);
    render();
}

void InviteView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        load();
}

void InviteView::load()
{
    auto task = loadTask(QPointer<InviteView>(this), m_core);
    Q_UNUSED(task);
}

QCoro::Task<> InviteView::loadTask(QPointer<InviteView> self, Core& core)
{
    std::optional<Referral> ref;
    std::optional<QString> failure;
    try {
        ref = co_await core.send<Referral>(QStringLiteral("GET"), QStringLiteral("/api/referral"), Core::NoBody{},
                                           InviteLook().timeout);
    } catch (const std::exception&) {
        failure = describeCurrentError();
    }
    if (!self)
        co_return;
    // A good answer replaces the record and leaves an earlier error line in place.
    if (ref)
        self->m_ref = std::move(ref);
    else
        self->m_error = std::move(failure);
    self->render();
}

void InviteView::copy()
{
    if (!m_ref)
        return;
    QClipboard* board = QGuiApplication::clipboard();
    board->clear();
    board->setText(m_ref->url);
    if (!m_copied) {
        m_copied = true;
        Haptics::shared().request(Haptics::Kind::success);
        if (QuibGlassButton* button = copyButton()) {
            button->setText(L(QStringLiteral("Скопировано")));
            button->setSymbol(QStringLiteral("checkmark"));
        }
    }
}

void InviteView::shareByCopy()
{
    if (m_ref)
        QGuiApplication::clipboard()->setText(InviteTexts::shareMessage(m_ref->url));
}

void InviteView::shareByMail()
{
    if (!m_ref)
        return;
    QUrl mail(QStringLiteral("mailto:"));
    mail.setQuery(QStringLiteral("body=") +
                      QString::fromLatin1(QUrl::toPercentEncoding(InviteTexts::shareMessage(m_ref->url))),
                  QUrl::StrictMode);
    UrlOpener::open(mail);
}

QWidget* InviteView::qrImage() const
{
    return m_block ? m_block->findChild<QWidget*>(QStringLiteral("qr")) : nullptr;
}

QuibGlassButton* InviteView::copyButton() const
{
    return m_block ? m_block->findChild<QuibGlassButton*>(QStringLiteral("copy")) : nullptr;
}

void InviteView::openShareMenu(QWidget* button)
{
    if (m_shareMenu)
        m_shareMenu->close();
    // The app's own popover, as every other list of choices: a plain menu has the
    // desktop's look and may open past the window's edge.
    const QList<QuibChoiceOption> ways = {{QStringLiteral("copy"), QStringLiteral("Скопировать с сообщением")},
                                          {QStringLiteral("mail"), QStringLiteral("Отправить по почте")}};
    m_shareMenu = new QuibChoicePopup(QString(), QString(), ways, button);
    m_shareMenu->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_shareMenu, &QuibChoicePopup::picked, this, [this](const QString& way) {
        m_shareMenu->close();
        if (way == u"copy")
            shareByCopy();
        else
            shareByMail();
    });
    m_shareMenu->popUp();
}

QuibGlassButton* InviteView::shareButton() const
{
    return m_block ? m_block->findChild<QuibGlassButton*>(QStringLiteral("share")) : nullptr;
}

SettingsSection* InviteView::section() const
{
    return m_block ? m_block->findChild<SettingsSection*>() : nullptr;
}

QuibPlainButton* InviteView::termsLink() const
{
    return m_block ? m_block->findChild<QuibPlainButton*>(QStringLiteral("terms")) : nullptr;
}

QWidget* InviteView::buildBlock(const Referral& ref)
{
    const InviteLook look;
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(SettingsFrameLook().spacing);

    const QImage qr = qrCode(ref.url, look.qrScale);
    if (!qr.isNull()) {
        auto* card = new QuibGlassSurface(look.cardRadius);
        auto* pad = new QVBoxLayout(card);
        pad->setContentsMargins(look.cardPad, look.cardPad, look.cardPad, look.cardPad);
        pad->addWidget(new QrPlate(qr));
        // Centred at its own width, or narrower when the window is.
        card->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        column->addWidget(card, 0, Qt::AlignHCenter);
    }

    auto* explain = new QuibTextLabel(L(QStringLiteral("Друг открывает ссылку или сканирует код, регистрируется и входит "
                                                       "в приложение — приглашение засчитано.")),
                                      QuibFont::footnote(), QuibTextLabel::hintRole);
    explain->setWordWrap(true);
    explain->setAlignment(Qt::AlignHCenter);
    column->addWidget(explain);

    auto* buttons = new FitRow(look.buttonGap);
    auto* copyButton = new QuibGlassButton(L(m_copied ? QStringLiteral("Скопировано") : QStringLiteral("Копировать")));
    copyButton->setSymbol(m_copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
    copyButton->setObjectName(QStringLiteral("copy"));
    connect(copyButton, &QAbstractButton::clicked, this, &InviteView::copy);
    buttons->addWidget(copyButton, 1);
    if (InviteTexts::shareAddress(ref.url)) {
        auto* share = new QuibGlassButton(L(QStringLiteral("Поделиться")), true);
        share->setSymbol(QStringLiteral("square.and.arrow.up"));
        share->setTint(QuibTheme::shared().palette().emeraldStrong);
        connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, share,
                [share] { share->setTint(QuibTheme::shared().palette().emeraldStrong); });
        share->setObjectName(QStringLiteral("share"));
        connect(share, &QAbstractButton::clicked, this, [this, share] { openShareMenu(share); });
        buttons->addWidget(share, 1);
    }
    column->addWidget(buttons);

    // The link and the counters are the service's own texts.
    auto* link = SettingsRows::info(QStringLiteral("Ваша ссылка"), InviteTexts::shownLink(ref.url), QStringLiteral("link"));
    link->setObjectName(QStringLiteral("link"));
    auto* invited = SettingsRows::info(QStringLiteral("Зарегистрировались"), QString::number(ref.invited),
                                       QStringLiteral("person.badge.plus"));
    invited->setObjectName(QStringLiteral("invited"));
    auto* activated = SettingsRows::info(QStringLiteral("Оформили подписку"), QString::number(ref.activated),
                                         QStringLiteral("crown.fill"));
    activated->setObjectName(QStringLiteral("activated"));
    QList<QWidget*> rows{link, invited, activated};
    if (ref.reward && !ref.reward->isEmpty())
        rows << rewardRow(*ref.reward);
    column->addWidget(SettingsRows::section(QStringLiteral("Приглашения"), QStringLiteral("person.2.fill"),
                                            std::nullopt, dividedRows(rows)));

    if (const std::optional<QUrl> terms = safeLink(ref.terms)) {
        auto* termsLink = new QuibPlainButton(L(QStringLiteral("Условия программы")));
        termsLink->setFont(QuibFont::footnote());
        termsLink->setObjectName(QStringLiteral("terms"));
        const QUrl address = *terms;
        connect(termsLink, &QAbstractButton::clicked, termsLink, [address] { UrlOpener::open(address); });
        column->addWidget(termsLink, 0, Qt::AlignHCenter);
    }
    return block;
}

void InviteView::render()
{
    m_progress->setVisible(!m_ref && !m_error);
    m_errorLine->setText(m_error);
    if (m_block) {
        m_block->hide();
        m_block->deleteLater();
        m_block = nullptr;
    }
    m_blockSlot->setVisible(m_ref.has_value());
    if (!m_ref)
        return;
    m_block = buildBlock(*m_ref);
    m_blockSlot->layout()->addWidget(m_block);
}
