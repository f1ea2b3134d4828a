#include "linkdeviceview.h"

#include "account/approvedview.h"
#include "account/glyphdisc.h"
#include "camera/qrscanner.h"
#include "core/core.h"
#include "core/currenterror.h"
#include "core/l10n.h"
#include "design/controls/glyphview.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibglassgroup.h"
#include "design/controls/quibglasssurface.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/kit/busyglassbutton.h"
#include "design/kit/navstack.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsrows.h"
#include "model/regionnames.h"
#include "platform/haptics.h"
#include "platform/sharedhelpers.h"
#include "screen/screenparts.h"
#include "screen/scrollpage.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QShowEvent>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {
// The maker's site, the one host a scanned link is accepted from until the service
// names its own list.
QStringList& hostList()
{
    static QStringList hosts{QStringLiteral("quib.example")};
    return hosts;
}

struct Hosts
{
    QStringList hosts;
};

std::optional<QString> regionName(const std::optional<QString>& country)
{
    if (!country)
        return std::nullopt;
    return regionnames::name(country->toUpper(), isEnglishUI() ? "en_US" : "ru_RU");
}

QColor emeraldStrong()
{
    return QuibTheme::shared().palette().emeraldStrong;
}

// A prominent button keeps the emerald of the palette on screen.
void tintEmerald(QuibGlassButton* button)
{
    button->setTint(emeraldStrong());
    QObject::connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, button,
                     [button] { button->setTint(emeraldStrong()); });
}
} // namespace

template <> struct JsonFields<Hosts>
{
    static constexpr auto fields = std::make_tuple(json::field("hosts", &Hosts::hosts));
};

std::optional<QString> LinkDeviceView::normalized(const QString& text)
{
    // Upper-casing first: it may change the length (ß becomes SS).
    const QString upper = text.toUpper();
    QString kept;
    for (const QChar c : upper) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'))
            kept.append(c);
    }
    if (kept.size() != 8)
        return std::nullopt;
    return kept.left(4) + QLatin1Char('-') + kept.right(4);
}

std::optional<QString> LinkDeviceView::scanned(const QString& text, const QStringList& hosts)
{
    const QString trimmed = text.trimmed();
    static const QRegularExpression bare(QStringLiteral("^[A-Za-z0-9]{4}-?[A-Za-z0-9]{4}$"));
    if (bare.match(trimmed).hasMatch())
        return normalized(trimmed);
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    // QUrl lower-cases the scheme: the check reads the text as written.
    const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
    if (colon < 0 || trimmed.left(colon) != u"https")
        return std::nullopt;
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.isEmpty())
        return std::nullopt;
    bool accepted = false;
    for (const QString& entry : hosts)
        if (host == entry || host.endsWith(QLatin1Char('.') + entry)) {
            accepted = true;
            break;
        }
    if (!accepted)
        return std::nullopt;
    if (!url.hasQuery())
        return std::nullopt;
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QString& item : query.split(QLatin1Char('&'))) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        const QString name = QUrl::fromPercentEncoding((eq < 0 ? item : item.left(eq)).toUtf8());
        if (name != u"c")
            continue;
        if (eq < 0)
            return std::nullopt;
        return normalized(QUrl::fromPercentEncoding(item.mid(eq + 1).toUtf8()));
    }
    return std::nullopt;
}

QStringList LinkDeviceView::siteHosts()
{
    return hostList();
}

void LinkDeviceView::setSiteHosts(const QStringList& hosts)
{
    hostList() = hosts;
}

QCoro::Task<std::optional<QStringList>> LinkDeviceView::fetchSiteHosts(Core& core)
{
    std::optional<Hosts> reply;
    try {
        reply =
            co_await core.send<std::optional<Hosts>>(QStringLiteral("GET"), QStringLiteral("/api/site-hosts"),
                                                     Core::NoBody{}, LinkDeviceLook().hostsTimeout);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    if (!reply || reply->hosts.isEmpty())
        co_return std::nullopt;
    QStringList lower;
    for (const QString& h : reply->hosts)
        lower << h.toLower();
    co_return lower;
}

QCoro::Task<> LinkDeviceView::loadSiteHosts(Core& core)
{
    if (std::optional<QStringList> hosts = co_await fetchSiteHosts(core))
        hostList() = std::move(*hosts);
}

QString LinkDeviceView::question(const QString& code, const std::optional<DeviceLoginInfo>& info)
{
    if (!info)
        return L(QStringLiteral(
                     "Впустить в аккаунт устройство с кодом %@? Разрешайте, только если этот код сейчас на "
                     "экране вашего телефона, телевизора или компьютера. Код прислали или он напечатан — "
                     "не разрешайте."),
                 {code});
    QStringList parts{QStringLiteral("«") + info->deviceName + QStringLiteral("»")};
    if (const std::optional<QString> label = deviceTypeLabel(info->deviceType); label && !label->isEmpty())
        parts << L(*label);
    if (const std::optional<QString> region = regionName(info->country); region && !region->isEmpty())
        parts << *region;
    return L(QStringLiteral(
                 "Впустить в аккаунт %@? Разрешайте, только если это ваше устройство и код сейчас на его "
                 "экране. Код прислали или он напечатан — не разрешайте."),
             {parts.join(QStringLiteral(", "))});
}

QString LinkDeviceView::question(const QString& code) const
{
    return question(code, m_info);
}

namespace {
// A centred line field hides its prompt while it has the focus; this one keeps it, so
// the prompt is seen (and the caret sits in it) when the screen focuses the field.
class CodeField : public QLineEdit
{
protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLineEdit::paintEvent(event);
        if (!text().isEmpty() || !hasFocus() || placeholderText().isEmpty() || !(alignment() & Qt::AlignHCenter))
            return;
        QPainter p(this);
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.setFont(font());
        p.drawText(contentsRect().marginsRemoved(textMargins()), Qt::AlignCenter, placeholderText());
    }
};
} // namespace

LinkDeviceView::LinkDeviceView(QWidget* parent) : LinkDeviceView(Core::shared(), parent) {}

LinkDeviceView::LinkDeviceView(Core& core, QWidget* parent) : QWidget(parent), m_core(core)
{
    const TitledScreen screen = titledScreen(this, L(QStringLiteral("Впустить устройство")));
    QVBoxLayout* outer = screen.outer;
    m_title = screen.title;

    auto* scroll = screenScroll(this);
    auto* group = new QuibGlassGroup(QBoxLayout::TopToBottom, m_look.spacing);
    group->box()->setContentsMargins(m_look.pad, m_look.pad, m_look.pad, m_look.pad + m_look.bottomExtra);
    m_column = new QWidget;
    m_column->setMaximumWidth(m_look.maxWidth);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m_look.spacing);
    // Centred, at most maxWidth wide: the stretches either side take what is left.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(m_column, 1000);
    row->addStretch(1);
    group->box()->addLayout(row);
    group->box()->addStretch(1);
    scroll->setWidget(group);
    // setWidget turns the fill on; the backdrop must show through.
    group->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);

    const bool camera = QRScanner::supported();
    m_disc = new GlyphDisc(QStringLiteral("qrcode.viewfinder"));
    column->addWidget(m_disc, 0, Qt::AlignHCenter);
    m_intro = new QuibTextLabel(
        L(QStringLiteral("На другом устройстве откройте QUIB и выберите вход по QR. ")) +
            (camera ? L(QStringLiteral("Наведите камеру на код или введите его ниже."))
                    : L(QStringLiteral("Введите код с его экрана."))) +
            L(QStringLiteral(" Устройство войдёт в ваш аккаунт и займёт одно место в подписке.")),
        QuibFont::footnote(), QuibTextLabel::hintRole);
    m_intro->setAlignment(Qt::AlignCenter);
    m_intro->setWordWrap(true);
    column->addWidget(m_intro);

    // Entry: scan, or type the code.
    m_entry = new QWidget;
    auto* entry = new QVBoxLayout(m_entry);
    entry->setContentsMargins(0, 0, 0, 0);
    entry->setSpacing(m_look.spacing);
    if (camera) {
        m_scan = new QuibGlassButton(L(QStringLiteral("Сканировать QR")), true);
        m_scan->setSymbol(QStringLiteral("camera.viewfinder"));
        tintEmerald(m_scan);
        connect(m_scan, &QAbstractButton::clicked, this, [this] { setScanning(true); });
        entry->addWidget(m_scan);
        auto* orType = new QuibTextLabel(L(QStringLiteral("или введите код")), QuibFont::caption(),
                                         QuibTextLabel::hintRole);
        orType->setAlignment(Qt::AlignCenter);
        entry->addWidget(orType);
    }
    m_fieldGlass = new QuibGlassSurface(m_look.fieldRadius, QuibGlass{std::nullopt, true});
    auto* fieldRow = new QHBoxLayout(m_fieldGlass);
    fieldRow->setContentsMargins(m_look.pad, m_look.fieldPadY, m_look.pad, m_look.fieldPadY);
    m_field = new CodeField;
    m_field->setPlaceholderText(QStringLiteral("ABCD-2345"));
    m_field->setAccessibleName(L(QStringLiteral("Код входа")));
    QFont mono = QuibFont::title3(QFont::DemiBold);
    mono.setFamilies({QStringLiteral("monospace")});
    mono.setStyleHint(QFont::Monospace);
    m_field->setFont(mono);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setFrame(false);
    const auto fieldColours = [field = m_field] {
        const QuibPalette& p = QuibTheme::shared().palette();
        field->setStyleSheet(
            QStringLiteral("background: transparent; border: none; color: %1;").arg(p.text.name()));
        QPalette colours = field->palette();
        colours.setColor(QPalette::PlaceholderText, p.hint);
        field->setPalette(colours);
    };
    fieldColours();
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, m_field, fieldColours);
    m_field->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    fieldRow->addWidget(m_field);
    entry->addWidget(m_fieldGlass);
    connect(m_field, &QLineEdit::textChanged, this, [this] { render(); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { ask(code()); });
    m_confirm = new BusyGlassButton(L(QStringLiteral("Подтвердить вход")), QString(), false);
    connect(m_confirm, &QAbstractButton::clicked, this, [this] { ask(code()); });
    entry->addWidget(m_confirm);
    column->addWidget(m_entry);

    // Question: the warning that names the device, allow or cancel.
    m_questionBlock = new QWidget;
    auto* questionBox = new QVBoxLayout(m_questionBlock);
    questionBox->setContentsMargins(0, 0, 0, 0);
    questionBox->setSpacing(m_look.spacing);
    auto* panel = new QuibGlassSurface(m_look.panelRadius);
    m_panel = panel;
    const auto orangeTint = [panel] {
        QColor tint = QuibTheme::shared().palette().orange;
        tint.setAlphaF(0.16f);
        panel->setGlass(QuibGlass{tint, false});
    };
    orangeTint();
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, panel, orangeTint);
    auto* panelRow = new QHBoxLayout(panel);
    panelRow->setContentsMargins(m_look.panelPad, m_look.panelPad, m_look.panelPad, m_look.panelPad);
    panelRow->setSpacing(m_look.panelSpacing);
    auto* shield = new GlyphView(QStringLiteral("exclamationmark.shield.fill"), m_look.warningIcon);
    const auto orangeIcon = [shield] { shield->setColor(QuibTheme::shared().palette().orange); };
    orangeIcon();
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, shield, orangeIcon);
    panelRow->addWidget(shield, 0, Qt::AlignTop);
    m_questionText =
        new QuibTextLabel(QString(), QuibFont::callout(), [](const QuibPalette& p) { return p.orange; });
    m_questionText->setWordWrap(true);
    m_questionText->setTextFormat(Qt::PlainText);
    panelRow->addWidget(m_questionText, 1);
    questionBox->addWidget(panel);
    m_allow = new BusyGlassButton(L(QStringLiteral("Разрешить вход")), QString(), true);
    tintEmerald(m_allow);
    connect(m_allow, &QAbstractButton::clicked, this, [this] {
        if (m_asking)
            approve(*m_asking);
    });
    questionBox->addWidget(m_allow);
    m_cancel = new QuibGlassButton(L(QStringLiteral("Отмена")), false);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        m_asking.reset();
        m_info.reset();
        m_field->clear();
        render();
    });
    questionBox->addWidget(m_cancel, 0, Qt::AlignHCenter);
    column->addWidget(m_questionBlock);

    m_errorLine = SettingsRows::errorText(std::nullopt);
    column->addWidget(m_errorLine);

    QPointer<LinkDeviceView> self(this);
    m_scanner = qrScanner(
        this,
        [self](const QString& payload) {
            if (self)
                self->found(payload);
        },
        [self] {
            if (self)
                self->setScanning(false);
        });
    render();
}

QString LinkDeviceView::code() const
{
    return m_field->text();
}

void LinkDeviceView::setCode(const QString& code)
{
    m_field->setText(code);
}

bool LinkDeviceView::codeFocused() const
{
    return m_field->hasFocus();
}

void LinkDeviceView::focusCode()
{
    m_field->setFocus(Qt::OtherFocusReason);
}

void LinkDeviceView::setScanning(bool scanning)
{
    m_scanning = scanning;
    m_scanner->setPresented(scanning);
}

void LinkDeviceView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    ++m_appearance;
    auto hosts = hostsTask(QPointer<LinkDeviceView>(this), m_core, m_appearance);
    Q_UNUSED(hosts);
    if (m_opened)
        return;
    m_opened = true;
    if (QRScanner::supported())
        setScanning(true);
    else
        focusCode();
}

void LinkDeviceView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The site-hosts load of this appearance no longer counts.
    if (!event->spontaneous())
        ++m_appearance;
}

QCoro::Task<> LinkDeviceView::hostsTask(QPointer<LinkDeviceView> self, Core& core, int generation)
{
    std::optional<QStringList> hosts = co_await fetchSiteHosts(core);
    // The screen went away meanwhile: its load is void.
    if (!self || self->m_appearance != generation || !hosts)
        co_return;
    hostList() = std::move(*hosts);
}

void LinkDeviceView::ask(const QString& text)
{
    const std::optional<QString> n = normalized(text);
    if (!n || m_busy)
        return;
    m_busy = true;
    m_error.reset();
    render();
    auto task = askTask(QPointer<LinkDeviceView>(this), m_core, *n);
    Q_UNUSED(task);
}

QCoro::Task<> LinkDeviceView::askTask(QPointer<LinkDeviceView> self, Core& core, QString code)
{
    std::optional<DeviceLoginInfo> info;
    const QJsonObject body{{QStringLiteral("code"), code}};
    try {
        info = co_await core.send<DeviceLoginInfo>(QStringLiteral("POST"),
                                                   QStringLiteral("/api/login-device/info"), body,
                                                   LinkDeviceLook().infoTimeout);
    } catch (const std::exception&) {
        // Not shown: the question falls back to the code alone.
        info.reset();
    }
    if (!self)
        co_return;
    if (info && info->deviceName.isEmpty())
        info.reset();
    self->m_info = std::move(info);
    self->m_asking = code;
    self->m_busy = false;
    self->render();
}

void LinkDeviceView::approve(const QString& code)
{
    const std::optional<QString> m = normalized(code);
    if (!m || m_busy)
        return;
    m_busy = true;
    m_error.reset();
    render();
    auto task = approveTask(QPointer<LinkDeviceView>(this), m_core, *m);
    Q_UNUSED(task);
}

QCoro::Task<> LinkDeviceView::approveTask(QPointer<LinkDeviceView> self, Core& core, QString code)
{
    std::optional<QString> failure;
    const QJsonObject body{{QStringLiteral("code"), code}};
    try {
        co_await core.send<OkBody>(QStringLiteral("POST"), QStringLiteral("/api/login-device/approve"), body,
                                   LinkDeviceLook().approveTimeout);
    } catch (const std::exception&) {
        failure = describeCurrentError();
    }
    if (!self)
        co_return;
    self->m_busy = false;
    if (failure) {
        self->m_error = std::move(failure);
        self->render();
        co_return;
    }
    self->m_approved = self->m_info;
    self->m_done = true;
    self->m_asking.reset();
    self->m_info.reset();
    Haptics::shared().request(Haptics::Kind::success);
    self->render();
}

void LinkDeviceView::again()
{
    m_done = false;
    m_field->clear();
    m_approved.reset();
    Haptics::shared().request(Haptics::Kind::success);
    render();
    if (QRScanner::supported())
        setScanning(true);
    else
        focusCode();
}

void LinkDeviceView::found(const QString& payload)
{
    setScanning(false);
    const std::optional<QString> code = scanned(payload, hostList());
    m_field->setText(code.value_or(QString()));
    if (!code) {
        m_error = QStringLiteral("Это не код входа QUIB");
        render();
        return;
    }
    ask(*code);
}

void LinkDeviceView::render()
{
    const bool asking = !m_done && m_asking.has_value();
    m_entry->setVisible(!m_done && !asking);
    m_questionBlock->setVisible(asking);
    m_disc->setVisible(!m_done);
    m_intro->setVisible(!m_done);
    m_confirm->setBusy(m_busy);
    m_confirm->setEnabled(!m_busy && normalized(code()).has_value());
    m_allow->setBusy(m_busy);
    m_allow->setEnabled(!m_busy);
    if (asking)
        m_questionText->setText(question(*m_asking));
    if (m_done && !m_approvedView) {
        QPointer<LinkDeviceView> self(this);
        m_approvedView = new ApprovedView(
            m_approved,
            [self] {
                if (self)
                    self->again();
            },
            [self] {
                if (self && self->m_dismiss)
                    self->m_dismiss();
            });
        auto* column = static_cast<QVBoxLayout*>(m_column->layout());
        column->insertWidget(column->indexOf(m_errorLine), m_approvedView);
    } else if (!m_done && m_approvedView) {
        m_approvedView->hide();
        m_approvedView->deleteLater();
        m_approvedView = nullptr;
    }
    m_errorLine->setText(m_error);
    m_column->updateGeometry();
}

QWidget* linkDeviceScreen(Core& core)
{
    // The back bar is added by whoever pushes the screen; "Готово" pops it from its stack.
    auto* view = new LinkDeviceView(core);
    const QPointer<QWidget> screen(view);
    view->setDismiss([screen] {
        auto* nav = screen ? qobject_cast<NavStack*>(screen->parentWidget()) : nullptr;
        if (nav && nav->top() == screen)
            nav->pop();
    });
    return view;
}
