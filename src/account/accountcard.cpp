#include "accountcard.h"

#include "platform/accessibility.h"

#include "account/cabinetlink.h"
#include "account/capsulebutton.h"
#include "account/linkdeviceview.h"
#include "core/internetdate.h"
#include "core/l10n.h"
#include "design/controls/displaytext.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/kit/flagdot.h"
#include "design/kit/focushold.h"
#include "design/kit/settingsrows.h"
#include "model/appmodel.h"
#include "platform/bytes.h"
#include "platform/sharedhelpers.h"
#include "screen/screenparts.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <unicode/udat.h>
#include <unicode/udatpg.h>

#include <cmath>
#include <memory>

namespace {
using Role = QuibTextLabel::Role;

// The card itself: glass in a rounded rectangle, faintly tinted with the brand colour.
class CardSurface final : public QWidget
{
public:
    CardSurface(double radius, double tint) : m_radius(radius), m_tint(tint)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        QuibTheme::follow(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = QuibTheme::shared().palette().brand;
        tint.setAlphaF(float(m_tint));
        quibGlassEffect(p, this, quibRoundedRect(QRectF(rect()), m_radius), QuibGlass{tint, false});
    }

private:
    double m_radius, m_tint;
};

// The avatar emoji on a glass circle tinted with the brand colour.
class Avatar final : public QWidget
{
public:
    explicit Avatar(const AccountCardLook& look) : m_look(look)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedSize(int(look.avatar), int(look.avatar));
        QuibTheme::follow(this);
    }
    void setEmoji(const QString& emoji)
    {
        m_emoji = emoji;
        update();
    }
    const QString& emoji() const { return m_emoji; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = QuibTheme::shared().palette().brand;
        tint.setAlphaF(float(m_look.avatarTint));
        QPainterPath circle;
        circle.addEllipse(QRectF(rect()));
        quibGlassEffect(p, this, circle, QuibGlass{tint, false});
        FlagDot::paint(p, QRectF(rect()), m_emoji, m_look.avatarEmoji);
    }

private:
    AccountCardLook m_look;
    QString m_emoji;
};

// A text in a palette colour with an optional glyph before it, on at most maxLines
// lines; what does not fit is cut with an ellipsis where `elide` says.
class TextLine final : public QWidget
{
public:
    TextLine(QFont font, Role role, QString symbol, Qt::TextElideMode elide, int maxLines)
        : m_font(std::move(font)), m_role(std::move(role)), m_symbol(std::move(symbol)), m_elide(elide),
          m_maxLines(maxLines)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        // The card decides the texts' width (the chip yields to them), so their one-line
        // width does not bid against the chip's.
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        policy.setHeightForWidth(maxLines > 1);
        setSizePolicy(policy);
        QuibTheme::follow(this);
        // A painted text reads as one.
        Accessibility::Description a11y;
        a11y.role = QAccessible::StaticText;
        Accessibility::describe(this, a11y);
    }
    void setText(const QString& text)
    {
        if (text == m_text)
            return;
        m_text = text;
        setAccessibleName(text);
        updateGeometry();
        update();
    }
    const QString& text() const { return m_text; }

    QSize sizeHint() const override
    {
        return QSize(int(std::ceil(glyphWidth() + QFontMetricsF(m_font).horizontalAdvance(m_text))) + 1,
                     int(std::ceil(QFontMetricsF(m_font).height())));
    }
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }
    bool hasHeightForWidth() const override { return m_maxLines > 1; }
    // The width the text takes on one line, its glyph included.
    double oneLine() const { return glyphWidth() + QFontMetricsF(m_font).horizontalAdvance(m_text); }
    // The least width at which the text shows whole on its lines (one pixel steps are
    // not needed: a few halvings are close enough for a layout decision).
    double whole() const
    {
        double hi = oneLine();
        if (m_maxLines <= 1 || !shownWhole(hi - glyphWidth()))
            return hi;
        double lo = 0;
        for (int i = 0; i < 8 && hi - lo > 2; ++i) {
            const double mid = (lo + hi) / 2;
            (shownWhole(mid - glyphWidth()) ? hi : lo) = mid;
        }
        return hi;
    }
    // Whether the text shows whole at the present width, with nothing cut.
    bool isWhole() const { return shownWhole(width() - glyphWidth()); }
    int heightForWidth(int width) const override
    {
        return int(std::ceil(lines(width - glyphWidth()).size() * QFontMetricsF(m_font).height()));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QuibPalette& pal = QuibTheme::shared().palette();
        const QColor ink = m_role(pal);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double lineHeight = QFontMetricsF(m_font).height();
        const double offset = glyphWidth();
        if (!m_symbol.isEmpty()) {
            const double size = glyphSide();
            QuibGlyph(m_symbol, size).paint(p, QRectF(0, (lineHeight - size) / 2, size, size), ink);
        }
        p.setFont(m_font);
        // A right-to-left name runs and aligns by its own direction.
        p.setLayoutDirection(Qt::LayoutDirectionAuto);
        p.setPen(ink);
        double y = 0;
        for (const QString& line : lines(width() - offset)) {
            p.drawText(QRectF(offset, y, width() - offset, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       line);
            y += lineHeight;
        }
    }

private:
    bool shownWhole(double width) const
    {
        QString shown = lines(width).join(u' ');
        return !shown.contains(QChar(0x2026)) || m_text.contains(QChar(0x2026));
    }
    // The text styles are set in points at 0.75 pt to the pixel.
    double glyphSide() const { return m_font.pointSizeF() / 0.75; }
    double glyphWidth() const { return m_symbol.isEmpty() ? 0.0 : glyphSide() + QuibButtonGap; }

    QStringList lines(double width) const { return wrapElided(m_text, m_font, width, m_maxLines, m_elide); }

    static constexpr double QuibButtonGap = 6;
    QFont m_font;
    Role m_role;
    QString m_symbol;
    Qt::TextElideMode m_elide;
    int m_maxLines;
    QString m_text;
};

// The account id on a plain glass capsule.
class IdChip final : public QWidget
{
public:
    explicit IdChip(const AccountCardLook& look) : m_look(look)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        QuibTheme::follow(this);
        Accessibility::Description a11y;
        a11y.role = QAccessible::StaticText;
        Accessibility::describe(this, a11y);
    }
    void setText(const QString& text)
    {
        m_text = text;
        setAccessibleName(text);
        setToolTip(text.size() > maxChars ? text : QString());
        updateGeometry();
        update();
    }
    const QString& text() const { return m_text; }
    // The most the card lets the chip take; 0: no limit yet.
    void setBudget(int budget)
    {
        if (budget == m_budget)
            return;
        m_budget = budget;
        updateGeometry();
        update();
    }
    static QFont font()
    {
        QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        f.setPointSizeF(QuibFont::caption().pointSizeF());
        f.setWeight(QFont::DemiBold);
        return f;
    }
    // The width the chip asks for beside the texts: a usual id whole, a longer one no
    // more than a usual one's room, cut in the middle.
    int natural() const
    {
        const QFontMetricsF fm(font());
        const double cap = fm.horizontalAdvance(QString(maxChars, u'0'));
        return int(std::ceil(std::min(fm.horizontalAdvance(m_text), cap) + 2 * m_look.chipPadX));
    }
    // The whole id, for a line of its own.
    int full() const
    {
        return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text) + 2 * m_look.chipPadX));
    }
    // The least it shrinks to beside the texts.
    int least() const
    {
        const QFontMetricsF fm(font());
        const double least =
            fm.horizontalAdvance(QString(std::min<qsizetype>(m_text.size(), minChars), u'0'));
        return std::min(int(std::ceil(least + 2 * m_look.chipPadX)), natural());
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(font());
        const int width = m_budget > 0 ? m_budget : natural();
        return QSize(width, int(std::ceil(fm.height() + 2 * m_look.chipPadY)));
    }
    // Never so wide that the card cannot narrow: a narrower card gives it a new budget.
    QSize minimumSizeHint() const override
    {
        return QSize(std::min(least(), sizeHint().width()), sizeHint().height());
    }
    // What the chip draws at its present width.
    QString shownText() const
    {
        const QFontMetricsF fm(font());
        return fm.elidedText(m_text, Qt::ElideMiddle, width() - 2 * m_look.chipPadX + 0.5);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        quibGlassEffect(p, this, quibCapsule(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)), QuibGlass{});
        p.setFont(font());
        p.setLayoutDirection(Qt::LayoutDirectionAuto);
        p.setPen(QuibTheme::shared().palette().text);
        p.drawText(QRectF(rect()), Qt::AlignCenter, shownText());
    }

private:
    static constexpr qsizetype maxChars = 16, minChars = 6;
    int m_budget = 0;
    AccountCardLook m_look;
    QString m_text;
};

TextLine* line(QWidget* w)
{
    return static_cast<TextLine*>(w);
}

std::optional<QString> shownText(QWidget* w)
{
    if (w->isHidden())
        return std::nullopt;
    return line(w)->text();
}
} // namespace

QString AccountCard::title(const Subscription& sub)
{
    if (sub.name)
        return *sub.name;
    if (sub.id)
        return *sub.id;
    return L(QStringLiteral("Аккаунт"));
}

QString AccountCard::longDate(const QDateTime& at, bool english)
{
    const char* locale = english ? "en_US" : "ru_RU";
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UDateTimePatternGenerator, decltype(&udatpg_close)> generator(
        udatpg_open(locale, &status), udatpg_close);
    if (U_FAILURE(status))
        return at.date().toString(Qt::ISODate);
    // Day, full month name and year, in the locale's own order.
    const char16_t skeleton[] = u"yMMMMd";
    UChar pattern[64];
    const int32_t patternLength = udatpg_getBestPattern(
        generator.get(), reinterpret_cast<const UChar*>(skeleton), -1, pattern, 64, &status);
    if (U_FAILURE(status))
        return at.date().toString(Qt::ISODate);
    const std::unique_ptr<UDateFormat, decltype(&udat_close)> format(
        udat_open(UDAT_PATTERN, UDAT_PATTERN, locale, nullptr, -1, pattern, patternLength, &status),
        udat_close);
    if (U_FAILURE(status))
        return at.date().toString(Qt::ISODate);
    UChar out[128];
    const int32_t length =
        udat_format(format.get(), UDate(at.toMSecsSinceEpoch()), out, 128, nullptr, &status);
    if (U_FAILURE(status))
        return at.date().toString(Qt::ISODate);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(out), length);
}

std::optional<QString> AccountCard::endDate(const Subscription& sub, bool english)
{
    if (!sub.expire)
        return std::nullopt;
    const std::optional<QDateTime> at = parseInternetDateTime(*sub.expire);
    if (!at)
        return std::nullopt;
    return L(QStringLiteral("до")) + QLatin1Char(' ') + longDate(*at, english);
}

std::optional<QString> AccountCard::loginLine(const Status& status)
{
    if (status.email && !status.email->isEmpty())
        return L(QStringLiteral("Почта:")) + QLatin1Char(' ') + *status.email;
    if (status.emailKnown.value_or(false))
        return L(QStringLiteral("Вход: анонимный ключ"));
    return std::nullopt;
}

std::optional<QString> AccountCard::loginLine() const
{
    return loginLine(m_model.status());
}

AccountCard::AccountCard(AppModel& model, QWidget* parent)
    : QWidget(parent), m_model(model),
      m_renewal(new CabinetLink(model.core(), QStringLiteral("tariffs"), pricingPage(), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m_look.spacing);

    auto* card = new CardSurface(m_look.radius, m_look.cardTint);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(m_look.pad, m_look.pad, m_look.pad, m_look.pad);
    row->setSpacing(m_look.cardSpacing);
    m_avatar = new Avatar(m_look);
    row->addWidget(m_avatar, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(m_look.textSpacing);
    m_title = new TextLine(QuibFont::headline(), QuibTextLabel::textRole, QString(), Qt::ElideRight, 2);
    // The date and the traffic wrap in a narrow card rather than lose their ends.
    m_date = new TextLine(
        QuibFont::subheadline(), [](const QuibPalette& p) { return p.brand; }, QStringLiteral("calendar"),
        Qt::ElideRight, 2);
    m_traffic = new TextLine(QuibFont::caption(), QuibTextLabel::hintRole, QString(), Qt::ElideRight, 2);
    m_login = new TextLine(QuibFont::caption(), QuibTextLabel::hintRole, QString(), Qt::ElideMiddle, 1);
    // Centred beside the avatar when the lines are fewer than it is tall.
    texts->addStretch(1);
    for (QWidget* w : {m_title, m_date, m_traffic, m_login})
        texts->addWidget(w);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    m_row = row;
    m_texts = texts;
    m_chip = new IdChip(m_look);
    row->addWidget(m_chip, 0, Qt::AlignVCenter);
    card->installEventFilter(this);
    column->addWidget(card);
    m_card = card;

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(m_look.spacing);
    m_parts.qr = new CapsuleButton(
        {QuibButtonLabel{L(QStringLiteral("Вход по QR")), QStringLiteral("qrcode.viewfinder")}},
        QuibFont::subheadline(QFont::Medium), m_look.qrPadX);
    const QString renew = L(QStringLiteral("Продлить подписку"));
    const QString shortRenew = L(QStringLiteral("Продлить"));
    const QString card_ = QStringLiteral("creditcard.fill");
    m_parts.renew = new CapsuleButton({QuibButtonLabel{renew, card_}, QuibButtonLabel{shortRenew, card_},
                                       QuibButtonLabel{shortRenew, QString()}},
                                      QuibFont::subheadline(QFont::DemiBold), m_look.renewPadX);
    m_parts.renew->setTint([](const QuibPalette& p) { return p.brand; });
    m_parts.renew->setInk([](const QuibPalette&) { return QColor(Qt::black); });
    buttons->addWidget(m_parts.qr, 1);
    buttons->addWidget(m_parts.renew, 1);
    column->addLayout(buttons);

    connect(m_parts.qr, &QAbstractButton::clicked, this, [this] {
        SettingsRows::push(this, [core = &m_model.core()] { return linkDeviceScreen(*core); });
    });
    connect(m_parts.renew, &QAbstractButton::clicked, m_renewal, &CabinetLink::start);
    connect(m_renewal, &CabinetLink::openingChanged, m_parts.renew, [renew = m_parts.renew](bool opening) {
        renew->setBusy(opening);
        renew->setEnabled(!opening);
    });
    // Disabled while the page opens: the keyboard waits near and comes back.
    FocusHold::keepNear(m_parts.renew);
    connect(&model, &AppModel::statusChanged, this, &AccountCard::refresh);
    refresh();
}

void AccountCard::refresh()
{
    const Status& status = m_model.status();
    const Subscription sub = status.subscription.value_or(Subscription{});
    static_cast<Avatar*>(m_avatar)->setEmoji(sub.avatarEmoji.value_or(QStringLiteral("🛡️")));
    line(m_title)->setText(displayableText(title(sub)));

    const std::optional<QString> date = endDate(sub, isEnglishUI());
    line(m_date)->setText(date.value_or(QString()));
    m_date->setVisible(date.has_value());

    if (sub.used)
        line(m_traffic)->setText(L(QStringLiteral("Израсходовано")) + QLatin1Char(' ') + bytes(*sub.used));
    m_traffic->setVisible(sub.used.has_value());

    const std::optional<QString> login = loginLine(status);
    // The address sits in our sentence: a right-to-left one is isolated from "Почта:".
    const bool email = status.email && !status.email->isEmpty();
    line(m_login)->setText(email
                               ? L(QStringLiteral("Почта:")) + QLatin1Char(' ') + isolatedText(*status.email)
                               : login.value_or(QString()));
    m_login->setVisible(login.has_value());

    static_cast<IdChip*>(m_chip)->setText(displayableText(sub.id.value_or(QString())));
    m_chip->setVisible(sub.id.has_value());
    placeChip();
    // The lines take no focus; the card's first button, its screen's first stop, reads them
    // as its description, so a reader hears whose account this is on the way in.
    QStringList lines{titleText()};
    for (const std::optional<QString>& text : {endDateText(), trafficText(), loginText(), idText()})
        if (text && !text->isEmpty())
            lines << *text;
    m_parts.qr->setAccessibleDescription(lines.join(QStringLiteral(", ")));
    // Lines came or went: the card and its owner's layout take the new height.
    m_card->updateGeometry();
    updateGeometry();
}

QString AccountCard::titleText() const
{
    return line(m_title)->text();
}

std::optional<QString> AccountCard::endDateText() const
{
    return shownText(m_date);
}

std::optional<QString> AccountCard::trafficText() const
{
    return shownText(m_traffic);
}

std::optional<QString> AccountCard::loginText() const
{
    return shownText(m_login);
}

std::optional<QString> AccountCard::idText() const
{
    if (m_chip->isHidden())
        return std::nullopt;
    return static_cast<IdChip*>(m_chip)->text();
}

QStringList AccountCard::cutTexts() const
{
    QStringList cut;
    for (QWidget* w : {m_title, m_date, m_traffic, m_login})
        if (!w->isHidden() && !line(w)->isWhole())
            cut.append(line(w)->text());
    return cut;
}

bool AccountCard::idOnOwnLine() const
{
    return m_chipBelow;
}

void AccountCard::placeChip()
{
    auto* chip = static_cast<IdChip*>(m_chip);
    const int room = m_card->width() - 2 * m_look.pad - m_avatar->width() - m_look.cardSpacing;
    if (m_chip->isHidden() || room <= 0)
        return;
    // The texts want their one line each (the title its two); the chip yields first, down
    // to a few characters, and then takes a line of its own under them.
    double need = line(m_title)->whole();
    for (QWidget* w : {m_date, m_traffic, m_login})
        if (!w->isHidden())
            need = std::max(need, line(w)->oneLine());
    const int beside = room - m_look.cardSpacing - int(std::ceil(need));
    const bool below = beside < chip->least();
    chip->setBudget(below ? std::min(chip->full(), room) : std::min(chip->natural(), beside));
    if (below == m_chipBelow)
        return;
    m_chipBelow = below;
    if (below) {
        m_row->removeWidget(m_chip);
        m_texts->insertWidget(m_texts->count() - 1, m_chip, 0, Qt::AlignLeft);
    } else {
        m_texts->removeWidget(m_chip);
        m_row->addWidget(m_chip, 0, Qt::AlignVCenter);
    }
}

bool AccountCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_card && event->type() == QEvent::Resize)
        placeChip();
    return QWidget::eventFilter(watched, event);
}
