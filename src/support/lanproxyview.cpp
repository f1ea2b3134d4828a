#include "lanproxyview.h"

#include "core/attempt.h"
#include "core/core.h"
#include "core/detach.h"
#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibglassgroup.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/kit/settingsdivider.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingssection.h"
#include "design/kit/settingstexts.h"
#include "design/kit/settingstoggle.h"
#include "model/appmodel.h"
#include "supportparts.h"

#include <QClipboard>
#include <QCoroSignal>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
QFont mono(const QFont& base, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(base.pixelSize() > 0 ? base.pixelSize() : 15);
    font.setWeight(weight);
    return font;
}
} // namespace

LanProxyView::LanProxyView(AppModel& model, Core& core, QWidget* parent)
    : QWidget(parent), m_model(model), m_core(core)
{
    const SupportLook look;
    m_frame = SupportFrame::fill(this, L(titleText)).frame;
    QVBoxLayout* column = m_frame->addGlassColumn();

    column->addWidget(hintLine(L(introText), QuibFont::footnote()));

    m_toggle = SettingsRows::toggle(
        switchText, offNote, QStringLiteral("network"), [this] { return m_enabled; },
        [this](bool on) { flipSwitch(on); });
    auto* fields = new QWidget;
    auto* fieldRows = new QVBoxLayout(fields);
    fieldRows->setContentsMargins(look.rowPadX, look.rowPadY, look.rowPadX, look.rowPadY);
    fieldRows->setSpacing(m_look.fieldSpacing);
    fieldRows->addWidget(field(QStringLiteral("Порт"), m_port));
    fieldRows->addWidget(field(QStringLiteral("Логин"), m_user));
    fieldRows->addWidget(field(QStringLiteral("Пароль"), m_pass));
    m_port->setText(QString::number(LanProxy::defaultPort));
    column->addWidget(SettingsRows::section(sectionText, QStringLiteral("network"), std::nullopt,
                                            {m_toggle, SettingsRows::divider(), fields}));

    auto* deviceRow = new QWidget;
    auto* device = new QHBoxLayout(deviceRow);
    device->setContentsMargins(look.rowPadX, look.rowPadY, look.rowPadX, look.rowPadY);
    device->setSpacing(m_look.rowSpacing);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(m_look.lineSpacing);
    m_address =
        new QuibTextLabel(QString(), mono(QuibFont::body(), QFont::DemiBold), QuibTextLabel::textRole);
    m_credentials =
        new QuibTextLabel(QString(), mono(QuibFont::callout(), QFont::Normal), QuibTextLabel::hintRole);
    for (QuibTextLabel* label : {m_address, m_credentials}) {
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setWordWrap(true);
        lines->addWidget(label);
    }
    device->addLayout(lines, 1);
    m_copy = new QuibPlainButton;
    m_copy->setSymbol(QStringLiteral("doc.on.doc"));
    m_copy->setLabelColor(QuibTheme::shared().palette().hint);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, m_copy,
            [this] { m_copy->setLabelColor(QuibTheme::shared().palette().hint); });
    m_copy->setAccessibleName(L(QStringLiteral("Скопировать")));
    connect(m_copy, &QAbstractButton::clicked, this, &LanProxyView::copy);
    device->addWidget(m_copy);
    m_device = SettingsRows::section(deviceText, QStringLiteral("tv"), std::nullopt, {deviceRow});
    column->addWidget(m_device);

    m_errorLine = SettingsRows::errorText(std::nullopt);
    column->addWidget(m_errorLine);

    m_save = new QuibGlassButton(L(saveText), true);
    m_save->setTint(QuibTheme::shared().palette().emeraldStrong);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, m_save,
            [this] { m_save->setTint(QuibTheme::shared().palette().emeraldStrong); });
    connect(m_save, &QAbstractButton::clicked, this, [this] {
        detach(save());
    });
    column->addWidget(m_save);

    column->addWidget(hintLine(L(closingText), QuibFont::caption()));

    for (QLineEdit* edit : {m_port, m_user, m_pass})
        connect(edit, &QLineEdit::textChanged, this, &LanProxyView::render);
    connect(&model, &AppModel::statusChanged, this, &LanProxyView::render);
    render();
}

QWidget* LanProxyView::field(const QString& label, QLineEdit*& edit)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(m_look.rowSpacing);
    auto* name = new QuibTextLabel(L(label), QuibFont::body(), QuibTextLabel::hintRole);
    name->setFixedWidth(m_look.labelWidth);
    line->addWidget(name);
    edit = new QLineEdit;
    edit->setPlaceholderText(L(label));
    edit->setFont(QuibFont::body());
    edit->setAccessibleName(L(label));
    line->addWidget(edit, 1);
    return row;
}

void LanProxyView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    detach(load());
}

QCoro::Task<> LanProxyView::load()
{
    QPointer<LanProxyView> self(this);
    delete std::exchange(m_showing, new QObject(this));
    QPointer<QObject> token(m_showing);
    const auto reply = co_await attemptRead<SettingsLan>(m_core, QStringLiteral("/api/settings"), loadTimeout);
    if (!self || !token)
        co_return;
    if (reply.failure) {
        m_error = reply.failure;
    } else {
        const LanProxyState block = reply.value->lanProxy.value_or(LanProxyState{});
        m_loaded = block;
        m_enabled = block.enabled;
        m_port->setText(QString::number(block.port));
        m_user->setText(block.user);
        m_pass->setText(block.pass);
    }
    render();
}

void LanProxyView::flipSwitch(bool on)
{
    m_enabled = on;
    if (on) {
        if (LanProxy::trimSpacesAndTabs(m_user->text()).isEmpty())
            m_user->setText(LanProxy::randomUser());
        if (m_pass->text().isEmpty())
            m_pass->setText(LanProxy::randomPass());
    }
    render();
}

QCoro::Task<> LanProxyView::save()
{
    if (!m_loaded || m_busy)
        co_return;
    UpdateLan body;
    body.lanProxy.enabled = m_enabled;
    body.lanProxy.port = LanProxy::parsePort(m_port->text());
    body.lanProxy.user = LanProxy::trimSpacesAndTabs(m_user->text());
    body.lanProxy.pass = m_pass->text();
    // A proxy switched on without a user name or a password (spaces are none) would serve
    // anyone on the network, and on a port it cannot listen on it would not serve at all.
    if (body.lanProxy.enabled) {
        std::optional<QString> refused;
        if (body.lanProxy.user.isEmpty() || LanProxy::passBlank(body.lanProxy.pass))
            refused = L(openProxyText);
        else if (!LanProxy::portUsable(body.lanProxy.port))
            refused = L(portRangeText);
        if (refused) {
            m_error = refused;
            render();
            co_return;
        }
    }
    QPointer<LanProxyView> self(this);
    m_busy = true;
    render();
    const auto reply =
        co_await attempt<SettingsLan>(m_core, QStringLiteral("POST"), QStringLiteral("/api/settings"), body, saveTimeout);
    if (!self)
        co_return;
    if (reply.failure) {
        m_error = reply.failure;
        m_busy = false;
        render();
        co_return;
    }
    m_loaded = reply.value->lanProxy.value_or(body.lanProxy);
    m_error.reset();
    m_saved = true;
    render();
    {
        const auto wait = std::make_unique<NoticeWait>(this);
        wait->start(m_sleeper, savedFor);
        if (!wait->isOver())
            co_await qCoro(wait.get(), &NoticeWait::over);
    }
    if (!self)
        co_return;
    m_saved = false;
    m_busy = false;
    render();
}

void LanProxyView::copy()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(LanProxy::copyText(addressShown(), m_user->text(), m_pass->text()));
}

void LanProxyView::render()
{
    if (m_toggle->texts()->subtitle())
        m_toggle->texts()->subtitle()->setText(m_enabled ? QStringLiteral("порт ") + m_port->text() +
                                                               QStringLiteral(" · поднимется с туннелем")
                                                         : L(offNote));
    m_toggle->refresh();
    m_device->setVisible(m_enabled);
    m_address->setText(LanProxy::addressLine(m_model.status().lanAddr, m_port->text()));
    m_credentials->setText(m_user->text() + QStringLiteral("  ·  ") + m_pass->text());
    m_errorLine->setText(lineShown());
    m_save->setText(L(m_saved ? savedText : saveText));
    m_save->setEnabled(m_loaded.has_value() && !m_busy);
}

std::optional<QString> LanProxyView::lineShown() const
{
    if (m_error)
        return m_error;
    // A short password is the user's choice; they are told what it risks.
    if (m_enabled && !LanProxy::passBlank(m_pass->text()) && LanProxy::passWeak(m_pass->text()))
        return L(weakPassText);
    return std::nullopt;
}

QString LanProxyView::port() const
{
    return m_port->text();
}

QString LanProxyView::user() const
{
    return m_user->text();
}

QString LanProxyView::pass() const
{
    return m_pass->text();
}

QString LanProxyView::addressShown() const
{
    return m_address->text();
}

QString LanProxyView::credentialsShown() const
{
    return m_credentials->text();
}

bool LanProxyView::deviceShown() const
{
    return m_device->isVisibleTo(this);
}

QString LanProxyView::switchNoteShown() const
{
    return m_toggle->texts()->subtitle() ? m_toggle->texts()->subtitle()->text() : QString();
}
