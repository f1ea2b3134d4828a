/*
 * Assembles one card of rows that lead to other screens, ask for a problem report, flip the
 * statistics switch or open a web page. Screens come as builder functions and addresses as
 * callables, so nothing is built or looked up before it is needed. The statistics row keeps no
 * value: it reads and sets the shared TelemetrySwitch, whose change signal makes it refresh.
 */
#include "helpsection.h"

#include "platform/accessibility.h"

#include "core/l10n.h"
#include "design/controls/glyphview.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtheme.h"
#include "design/kit/settingsrowlabel.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingsrowslook.h"
#include "design/kit/settingssection.h"
#include "design/kit/settingstoggle.h"
#include "platform/sharedhelpers.h"
#include "platform/urlopener.h"
#include "settings/dividedrows.h"
#include "settings/telemetryswitch.h"

#include <QHBoxLayout>

namespace {
// Wraps the builder, since calling an empty std::function throws; a screen that was not supplied
// gives null instead. The copy of `build` lets the row outlive the SettingsScreens it came from.
std::function<QWidget*()> destination(const SettingsScreens::Build& build)
{
    return [build]() -> QWidget* { return build ? build() : nullptr; };
}

// A row button: the kit's row label and, at its end, a trailing symbol drawn as decoration.
QuibPlainButton* trailingRow(const QString& title, const QString& subtitle, const QString& icon,
                             const QString& trailing)
{
    const SettingsRowsLook look;
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, look.side, 0);
    row->setSpacing(0);
    // The stretch of 1 gives the label all the spare width, which keeps the symbol at the row's
    // end.
    row->addWidget(SettingsRows::rowLabel(title, subtitle, icon, false, true), 1);
    // Dividing by 0.75 turns points into pixels at 96 per inch: 9 pt gives 12.
    auto* glyph = new GlyphView(trailing, QuibFont::caption(QFont::DemiBold).pointSizeF() / 0.75);
    Accessibility::hide(glyph);
    const auto tint = [glyph] { glyph->setColor(QuibTheme::shared().palette().hint); };
    // paletteChanged reports later changes only, so the first colour is set by hand. With the
    // glyph as the connection's context, the closure is never called after the glyph is gone.
    tint();
    QObject::connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, glyph, tint);
    row->addWidget(glyph, 0, Qt::AlignVCenter);
    auto* button = new QuibPlainButton;
    button->setContent(body);
    SettingsRows::describeRow(button, title, subtitle);
    // Set after describeRow, so the looked-up title is the name that stays.
    button->setAccessibleName(L(title));
    return button;
}

// A row that opens an address in the browser. `url` is called at each click, not when the row is
// built, so the address is the one in force at that moment.
QuibPlainButton* webRow(const QString& title, const QString& subtitle, const QString& icon,
                        std::function<QUrl()> url)
{
    auto* button = trailingRow(title, subtitle, icon, QStringLiteral("arrow.up.right"));
    button->setProperty("quibUrlRow", true);
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [url, button] { UrlOpener::open(url(), button); });
    return button;
}
} // namespace

// Takes only the host out of the site's address, without scheme or path, so the text follows when
// HelpTexts::site changes. The pieces around it are looked up separately, which keeps the domain
// out of the display keys.
QString HelpTexts::telemetrySubtitle()
{
    return L(QStringLiteral("Удачные и неудачные подключения — на ")) + QUrl(site).host() +
           L(QStringLiteral(", без сайтов, которые вы открываете"));
}

// Keeps a reference to `telemetry` but only copies of the builders and of `report`, so `screens`
// need not outlive the call.
HelpSection::HelpSection(TelemetrySwitch& telemetry, const SettingsScreens& screens,
                         std::function<void()> report, QWidget* parent)
    : QWidget(parent), m_telemetry(telemetry)
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);

    m_parts.report =
        trailingRow(QStringLiteral("Сообщить о проблеме"), QStringLiteral("Отчёт с журналом в поддержку"),
                    QStringLiteral("exclamationmark.bubble.fill"), QStringLiteral("chevron.right"));
    // An empty `report` is allowed: the click then does nothing.
    connect(m_parts.report, &QAbstractButton::clicked, this, [report] {
        if (report)
            report();
    });
    // The row may be asked for its value while the screen is taken down.
    QPointer<TelemetrySwitch> value(&m_telemetry);
    // With the switch gone the row reads as off and a flip is dropped.
    m_parts.telemetry = SettingsRows::toggle(
        QStringLiteral("Статистика качества связи"), HelpTexts::telemetrySubtitle(),
        QStringLiteral("chart.bar.fill"), [value] { return value && value->shown(); },
        [value](bool on) {
            if (value)
                value->set(on);
        });
    m_parts.telemetry->setObjectName(QStringLiteral("telemetry"));
    // The order matters: the card below places these rows by index, and parts() hands them out in
    // the same order.
    m_parts.web = {
        webRow(QStringLiteral("Сайт и поддержка"), QStringLiteral("Продлить подписку, помощь 10:00–23:00"),
               QStringLiteral("safari.fill"), [] { return QUrl(HelpTexts::site); }),
        webRow(QStringLiteral("Конфиденциальность"), QStringLiteral("Что QUIB хранит и чего не собирает"),
               QStringLiteral("hand.raised.fill"), [] { return legalURL(QStringLiteral("privacy")); }),
        webRow(QStringLiteral("Условия использования"), QStringLiteral("Соглашение QUIB"),
               QStringLiteral("doc.text.fill"), [] { return legalURL(QStringLiteral("terms")); })};

    // Nine rows go in, and dividedRows puts eight dividers between them. Rows that are also kept
    // in m_parts were made beforehand; the links are made in place because nothing refers to them
    // later.
    box->addWidget(SettingsRows::section(
        QStringLiteral("Помощь"), QStringLiteral("questionmark.circle.fill"), std::nullopt,
        dividedRows(
            {SettingsRows::link(
                 QStringLiteral("Чат с поддержкой"), QStringLiteral("Ответим здесь же, 10:00–23:00"),
                 QStringLiteral("bubble.left.and.text.bubble.right.fill"), destination(screens.supportChat)),
             m_parts.report,
             SettingsRows::link(QStringLiteral("Проверить и починить"),
                                QStringLiteral("Найти и исправить неполадки"), QStringLiteral("stethoscope"),
                                destination(screens.doctor)),
             SettingsRows::link(QStringLiteral("Активные подключения"),
                                QStringLiteral("Какие сайты сейчас идут через туннель"),
                                QStringLiteral("point.3.filled.connected.trianglepath.dotted"),
                                destination(screens.connections)),
             SettingsRows::link(QStringLiteral("Журнал"), QStringLiteral("Какие сайты открывались и куда"),
                                QStringLiteral("doc.text.magnifyingglass"), destination(screens.siteJournal)),
             m_parts.telemetry, m_parts.web.at(0), m_parts.web.at(1), m_parts.web.at(2)})));

    // Brings the row in line when the switch changes by some other way than this row.
    connect(&m_telemetry, &TelemetrySwitch::changed, m_parts.telemetry, &SettingsToggle::refresh);
}
