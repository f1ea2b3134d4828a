#include "devicesview.h"

#include "core/core.h"
#include "core/l10n.h"
#include "design/controls/displaytext.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/kit/quibask.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsicon.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingsrowslook.h"
#include "design/kit/settingssection.h"
#include "platform/sharedhelpers.h"
#include "settings/destructivebutton.h"
#include "settings/dividedrows.h"
#include "settings/elidedline.h"
#include "settings/loadingline.h"
#include "core/currenterror.h"
#include "core/internetdate.h"
#include "settings/settingsframe.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLocale>
#include <QShortcut>
#include <QShowEvent>

namespace {
struct DevicesLook
{
    double timeout = 30;
    int headerInset = 6, rowPadY = 10, lineSpacing = 2;
};
} // namespace

namespace DeviceTexts {
QString symbol(const QString& type)
{
    const QString t = type.toLower();
    if (t.contains(u"tv"))
        return QStringLiteral("tv");
    if (t.contains(u"android"))
        return QStringLiteral("smartphone");
    if (t.contains(u"ios") || t.contains(u"phone"))
        return QStringLiteral("iphone");
    if (t.contains(u"mac") || t.contains(u"windows") || t.contains(u"linux"))
        return QStringLiteral("laptopcomputer");
    return QStringLiteral("desktopcomputer");
}

QString name(const AccountDevice& device)
{
    return device.name.isEmpty() ? L(QStringLiteral("Без названия")) : device.name;
}

QString seen(const std::optional<QString>& lastSeen, const QDateTime& now)
{
    if (!lastSeen)
        return QString();
    const std::optional<QDateTime> when = parseInternetDateTime(*lastSeen, {.offsetWithoutColon = true, .endOfDay = false});
    if (!when)
        return QString();
    const QDateTime local = when->toLocalTime();
    const QDate today = now.toLocalTime().date();
    const QString time = QLocale().toString(local.time(), QStringLiteral("HH:mm"));
    if (local.date() == today)
        return L(QStringLiteral("был сегодня в ")) + time;
    if (local.date() == today.addDays(-1))
        return L(QStringLiteral("был вчера в ")) + time;
    const bool english = isEnglishUI();
    const QLocale locale(english ? QStringLiteral("en_US") : QStringLiteral("ru_RU"));
    return L(QStringLiteral("был ")) +
           locale.toString(local.date(), english ? QStringLiteral("MM/dd/yyyy") : QStringLiteral("dd.MM.yyyy"));
}

QString subtitle(const AccountDevice& device, const QDateTime& now)
{
    if (device.current.value_or(false))
        return L(QStringLiteral("это устройство"));
    QStringList parts;
    if (const std::optional<QString> label = deviceTypeLabel(device.type); label && !label->isEmpty())
        parts << L(*label);
    if (const QString when = seen(device.lastSeen, now); !when.isEmpty())
        parts << when;
    return parts.join(QStringLiteral(" · "));
}

QString header(const DevicesBody& body)
{
    if (body.limit < 1)
        return L(QStringLiteral("Отвяжите устройство, которым больше не пользуетесь, — место освободится сразу."));
    return L(QStringLiteral("Занято %lld из %lld. Отвяжите устройство, которым больше не пользуетесь, — место "
                            "освободится сразу."),
             {QString::number(body.devices.size()), QString::number(body.limit)});
}
} // namespace DeviceTexts

DevicesView::DevicesView(Core& core, QWidget* parent) : QWidget(parent), m_core(core)
{
    const DevicesLook look;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new SettingsFrame(QStringLiteral("Устройства"), this);
    outer->addWidget(m_frame);
    setWindowTitle(m_frame->windowTitle());
    QVBoxLayout* column = m_frame->column();

    m_header = new QuibTextLabel(QString(), QuibFont::footnote(), QuibTextLabel::hintRole);
    m_header->setWordWrap(true);
    m_header->setContentsMargins(look.headerInset, 0, look.headerInset, 0);
    column->addWidget(m_header);
    m_sectionSlot = new QWidget;
    auto* slot = new QVBoxLayout(m_sectionSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_sectionSlot);
    m_progress = new LoadingLine(QStringLiteral("Загружаем устройства…"));
    column->addWidget(m_progress);
    m_errorLine = SettingsRows::errorText(std::nullopt);
    column->addWidget(m_errorLine);
    column->addStretch(1);

    m_ask = quibAsk(this, QString(), std::nullopt, {});
    connect(m_ask, &QuibAsk::presentedChanged, this, [this](bool shown) {
        if (!shown)
            m_removing.reset();
    });

    for (const QKeySequence& keys : {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &DevicesView::load);
    }
    render();
}

void DevicesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        load();
}

void DevicesView::load()
{
    auto task = loadTask(QPointer<DevicesView>(this), m_core);
    Q_UNUSED(task);
}

QCoro::Task<> DevicesView::loadTask(QPointer<DevicesView> self, Core& core)
{
    std::optional<DevicesBody> body;
    std::optional<QString> failure;
    try {
        body = co_await core.send<DevicesBody>(QStringLiteral("GET"), QStringLiteral("/api/devices"), Core::NoBody{},
                                               DevicesLook().timeout);
    } catch (const std::exception&) {
        failure = describeCurrentError();
    }
    if (!self)
        co_return;
    if (body) {
        self->m_body = std::move(body);
        self->m_error.reset();
    } else {
        self->m_error = std::move(failure);
    }
    self->render();
}

void DevicesView::askRemove(const AccountDevice& device)
{
    m_removing = device;
    QPointer<DevicesView> self(this);
    m_ask->setQuestion(L(QStringLiteral("Отвязать «%@»?"), {displayableText(DeviceTexts::name(device))}),
                       QStringLiteral("На нём туннель перестанет работать, пока там снова не войдут."),
                       {QuibAskAction{QStringLiteral("Отвязать"), true, [self, device] {
                           // The device comes with the action: the question has let go of it.
                           if (self)
                               self->remove(device);
                       }}});
    m_ask->setPresented(true);
}

void DevicesView::remove(const AccountDevice& device)
{
    auto task = removeTask(QPointer<DevicesView>(this), m_core, device);
    Q_UNUSED(task);
}

QCoro::Task<> DevicesView::removeTask(QPointer<DevicesView> self, Core& core, AccountDevice device)
{
    const QJsonObject body{{QStringLiteral("hwid"), device.hwid}};
    std::optional<QString> failure;
    try {
        co_await core.send<DevicesBody>(QStringLiteral("POST"), QStringLiteral("/api/devices/remove"), body,
                                        DevicesLook().timeout);
    } catch (const std::exception&) {
        failure = describeCurrentError();
    }
    if (!self)
        co_return;
    if (failure) {
        self->m_error = std::move(failure);
        self->render();
        co_return;
    }
    if (self->m_body) {
        self->m_body->devices.removeIf([&device](const AccountDevice& d) { return d.hwid == device.hwid; });
        self->render();
    }
    co_await loadTask(self, core);
}

QuibGlassButton* DevicesView::unlinkButton(const QString& hwid) const
{
    if (!m_section)
        return nullptr;
    for (auto* button : m_section->findChildren<QuibGlassButton*>())
        if (button->property("hwid").toString() == hwid)
            return button;
    return nullptr;
}

QWidget* DevicesView::row(const AccountDevice& device)
{
    const SettingsRowsLook kit;
    const DevicesLook look;
    const bool current = device.current.value_or(false);
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(kit.side, look.rowPadY, kit.side, look.rowPadY);
    line->setSpacing(kit.gap);
    line->addWidget(SettingsRows::icon(DeviceTexts::symbol(device.type), current), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(look.lineSpacing);
    // A device's name is the service's text, not a display key: one line, cut to the room
    // the row leaves beside its button.
    auto* title = new ElidedLine(DeviceTexts::name(device), QuibFont::body(), QuibTextLabel::textRole);
    title->setObjectName(QStringLiteral("name"));
    texts->addWidget(title);
    const QString sub = DeviceTexts::subtitle(device);
    auto* subtitle = new ElidedLine(sub, QuibFont::caption(),
                                    current ? QuibTextLabel::Role([](const QuibPalette& p) { return p.brand; })
                                            : QuibTextLabel::Role(QuibTextLabel::hintRole));
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setVisible(!sub.isEmpty());
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    if (!current) {
        auto* unlink = new DestructiveButton(L(QStringLiteral("Отвязать")));
        unlink->setFont(QuibFont::subheadline());
        // The name gives way, never the button.
        unlink->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        unlink->setProperty("hwid", device.hwid);
        // Each row's button says whose it is: "Отвязать Pixel 8".
        unlink->setAccessibleName(L(QStringLiteral("Отвязать")) + u' ' + displayableText(DeviceTexts::name(device)));
        QPointer<DevicesView> self(this);
        connect(unlink, &QAbstractButton::clicked, this, [self, device] {
            if (self)
                self->askRemove(device);
        });
        line->addWidget(unlink, 0, Qt::AlignVCenter);
    }
    return box;
}

void DevicesView::render()
{
    m_header->setVisible(m_body.has_value());
    m_sectionSlot->setVisible(m_body.has_value());
    m_progress->setVisible(!m_body && !m_error);
    m_errorLine->setText(m_error);
    if (m_section) {
        m_section->hide();
        m_section->deleteLater();
        m_section = nullptr;
    }
    if (!m_body)
        return;
    m_header->setText(DeviceTexts::header(*m_body));
    QList<QWidget*> rows;
    for (const AccountDevice& d : m_body->devices)
        rows << row(d);
    m_section = SettingsRows::section(QStringLiteral("Устройства"), QStringLiteral("laptopcomputer.and.iphone"),
                                      std::nullopt, dividedRows(rows));
    m_sectionSlot->layout()->addWidget(m_section);
}
