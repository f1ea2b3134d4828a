#include "devicesview.h"

#include "core/l10n.h"
#include "design/controls/displaytext.h"
#include "design/controls/focushalo.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/kit/controlrows.h"
#include "design/kit/focusreplacement.h"
#include "design/kit/quibask.h"
#include "design/kit/refreshkeys.h"
#include "design/kit/settingsdivider.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsicon.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingsrowslook.h"
#include "design/kit/settingssection.h"
#include "settings/destructivebutton.h"
#include "settings/elidedline.h"
#include "settings/loadingline.h"
#include "settings/settingsframe.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHash>
#include <QScrollArea>
#include <QShowEvent>

#include <algorithm>
#include <memory>
#include <utility>

namespace {
struct DevicesLook
{
    int headerInset = 6, rowPadY = 10, lineSpacing = 2;
    // Rows are built this far beyond the visible part, at least `nearRows` pixels; a list of
    // up to `keptRows` devices is built whole.
    int nearRows = 600;
    qsizetype keptRows = 40;
};
} // namespace

namespace {
// This device's row as one line, "Этот компьютер, это устройство"; empty when it is not
// listed.
QString thisDevice(const QList<AccountDevice>& devices)
{
    const auto found = std::find_if(devices.begin(), devices.end(),
                                    [](const AccountDevice& d) { return d.current.value_or(false); });
    if (found == devices.end())
        return {};
    return displayableText(DeviceTexts::name(*found)) + QStringLiteral(", ") + DeviceTexts::subtitle(*found);
}
} // namespace

DevicesView::DevicesView(Core& core, QWidget* parent)
    : QWidget(parent), m_devices(new LinkedDevices(core, this))
{
    const DevicesLook look;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_parts.frame = new SettingsFrame(QStringLiteral("Устройства"), this);
    outer->addWidget(m_parts.frame);
    setWindowTitle(m_parts.frame->windowTitle());
    QVBoxLayout* column = m_parts.frame->column();

    m_parts.header = new QuibTextLabel(QString(), QuibFont::footnote(), QuibTextLabel::hintRole);
    m_parts.header->setWordWrap(true);
    m_parts.header->setContentsMargins(look.headerInset, 0, look.headerInset, 0);
    // The one stop a reader meets before the unlink buttons, and the only one when this
    // device is the list's only one: the places taken, with this device as its
    // description (its row has no button to reach it by).
    m_parts.header->setFocusPolicy(Qt::TabFocus);
    FocusHalo::attach(m_parts.header, FocusHalo::standOff);
    column->addWidget(m_parts.header);
    m_sectionSlot = new QWidget;
    auto* slot = new QVBoxLayout(m_sectionSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_sectionSlot);
    m_parts.progress = new LoadingLine(QStringLiteral("Загружаем устройства…"));
    column->addWidget(m_parts.progress);
    column->addStretch(1);
    // A failed unlink or reload may come from far down a long list: its line stands under
    // the title (the frame's layout has the title bar as its first item), over the list,
    // where it shows without scrolling.
    m_parts.errorLine = SettingsRows::errorText(std::nullopt);
    m_errorSlot = new QWidget;
    auto* errorPad = new QVBoxLayout(m_errorSlot);
    const SettingsFrameLook frameLook;
    errorPad->setContentsMargins(frameLook.pad, 0, frameLook.pad, frameLook.pad / 2);
    errorPad->addWidget(m_parts.errorLine);
    m_errorSlot->hide();
    qobject_cast<QBoxLayout*>(m_parts.frame->layout())->insertWidget(1, m_errorSlot);

    m_parts.question = quibAsk(this, QString(), std::nullopt, {});
    connect(m_parts.question, &QuibAsk::presentedChanged, this, [this](bool shown) {
        if (!shown)
            m_devices->setRemoving(std::nullopt);
    });

    RefreshKeys::add(this, [this] { m_devices->load(); });
    connect(m_devices, &LinkedDevices::changed, this, &DevicesView::render);
    render();
}

void DevicesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_devices->load();
}

void DevicesView::askRemove(const AccountDevice& device)
{
    m_devices->setRemoving(device);
    QPointer<LinkedDevices> devices(m_devices);
    m_parts.question->setQuestion(
        L(QStringLiteral("Отвязать «%@»?"), {isolatedText(DeviceTexts::name(device))}),
        QStringLiteral("На нём туннель перестанет работать, пока там снова не войдут."),
        {QuibAskAction{QStringLiteral("Отвязать"), true, [devices, device] {
                           // The device comes with the action: the question has let go of it.
                           if (devices)
                               devices->remove(device);
                       }}});
    m_parts.question->setPresented(true);
}

QWidget* DevicesView::row(const AccountDevice& device, const QString& sub)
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
    auto* subtitle =
        new ElidedLine(sub, QuibFont::caption(),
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
        unlink->setAccessibleName(L(QStringLiteral("Отвязать")) + u' ' +
                                  displayableText(DeviceTexts::name(device)));
        QPointer<DevicesView> self(this);
        connect(unlink, &QAbstractButton::clicked, this, [self, device] {
            if (self)
                self->askRemove(device);
        });
        // The row may go under the question: the focus then comes back to the device's
        // button if it is still listed.
        FocusReplacement::set(unlink, [self, hwid = device.hwid]() -> QWidget* {
            return self ? self->unlinkButton(hwid) : nullptr;
        });
        // The rest of the row, heard with the button: the device's kind and when it was seen.
        unlink->setAccessibleDescription(sub);
        line->addWidget(unlink, 0, Qt::AlignVCenter);
    }
    return box;
}

void DevicesView::render()
{
    const std::optional<DevicesBody>& body = m_devices->body();
    const std::optional<QString>& error = m_devices->error();
    m_parts.header->setVisible(body.has_value());
    m_sectionSlot->setVisible(body.has_value());
    m_parts.progress->setVisible(!body && !error);
    // A failure not said yet is said (and heard) once, though its words be the last one's;
    // a render that keeps it only keeps it.
    const bool fresh = error && (m_parts.errorLine->isHidden() || m_devices->failures() != m_saidFailures);
    m_saidFailures = m_devices->failures();
    m_errorSlot->setVisible(error.has_value());
    if (fresh)
        m_parts.errorLine->say(*error);
    else
        m_parts.errorLine->setText(error);
    if (body) {
        m_parts.header->setText(DeviceTexts::header(*body));
        m_parts.header->setAccessibleDescription(thisDevice(body->devices));
        if (!m_parts.section) {
            m_parts.section = SettingsRows::section(
                QStringLiteral("Устройства"), QStringLiteral("laptopcomputer.and.iphone"), std::nullopt, {});
            m_room = new QWidget;
            m_room->installEventFilter(this);
            m_parts.section->addRow(m_room);
            m_sectionSlot->layout()->addWidget(m_parts.section);
            buildRows();
        }
        renderRows(body->devices);
        // Shown now, not on the layout's turn: the focus may go into it at once, also from
        // a question that closes over it.
        m_parts.section->show();
    } else if (m_parts.section) {
        renderRows({});
        m_room = nullptr;
        m_rows = nullptr; // goes with the room
        SettingsSection* old = std::exchange(m_parts.section, nullptr);
        old->hide();
        old->deleteLater();
    }
}

void DevicesView::buildRows()
{
    if (m_dividerHeight < 0) {
        std::unique_ptr<QWidget> sample(SettingsRows::divider());
        sample->setParent(m_room);
        m_dividerHeight = std::max(0, sample->sizeHint().height());
    }
    const DevicesLook look;
    ControlRows::Source source;
    source.key = [this](qsizetype i) { return m_lines.at(i).key; };
    source.build = [this](qsizetype i) { return row(m_lines.at(i).device, m_lines.at(i).subtitle); };
    // Tab stops at a row's unlink button; this device's row has none.
    source.control = [](QWidget* row) -> QWidget* { return row->findChild<DestructiveButton*>(); };
    source.separator = [] { return SettingsRows::divider(); };
    ControlRows::Look rowsLook;
    rowsLook.near = look.nearRows;
    rowsLook.whole = rowsLook.kept = look.keptRows;
    rowsLook.gap = m_dividerHeight;
    m_rows = new ControlRows(this, m_parts.frame->scroll(), m_room, std::move(source), rowsLook, m_room);
}

int DevicesView::rowHeight(const Line& line)
{
    // Rows of a kind are alike in height (one line each, cut to the width): measured once on
    // a row of that kind.
    int& height = m_heights[line.subtitle.isEmpty() ? 1 : 0];
    if (height <= 0) {
        std::unique_ptr<QWidget> sample(row(line.device, line.subtitle));
        sample->setParent(m_room);
        sample->ensurePolished();
        height = std::max(1, sample->sizeHint().height());
    }
    return height;
}

bool DevicesView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_room && m_rows) {
        if (event->type() == QEvent::Resize)
            m_rows->setArea({}, m_room->width());
        else if (event->type() == QEvent::Move)
            m_rows->place();
    }
    return QWidget::eventFilter(watched, event);
}

void DevicesView::renderRows(const QList<AccountDevice>& devices)
{
    // Rows are kept by device: a reload or an unlink builds only the rows of devices that
    // are new or read differently, and only near what is on screen. A device's key is its
    // hwid with its count among equal hwids before it, and what its row shows.
    QList<Line> lines;
    lines.reserve(devices.size());
    QHash<QString, int> seen;
    const QDateTime now = QDateTime::currentDateTime();
    const QChar unit(0x1f);
    for (const AccountDevice& d : devices) {
        Line line{d, DeviceTexts::subtitle(d, now), {}};
        line.key = QStringList{d.hwid,
                               QString::number(seen[d.hwid]++),
                               d.name,
                               d.type,
                               d.lastSeen.value_or(QString()) + (d.lastSeen ? u'+' : u'-'),
                               d.current ? QString::number(int(*d.current)) : QString(),
                               line.subtitle}
                       .join(unit);
        lines.append(std::move(line));
    }
    m_lines = std::move(lines);
    if (!m_rows)
        return;
    QList<int> heights;
    heights.reserve(m_lines.size());
    for (const Line& line : std::as_const(m_lines))
        heights.append(rowHeight(line));
    m_rows->setRows(std::move(heights));
    m_room->setFixedHeight(int(std::min<qint64>(m_rows->height(), QWIDGETSIZE_MAX)));
}

QWidget* DevicesView::unlinkButton(const QString& hwid)
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const AccountDevice& d = m_lines.at(i).device;
        if (d.hwid != hwid || d.current.value_or(false))
            continue;
        QWidget* widget = m_rows ? m_rows->widget(i) : nullptr;
        return widget ? widget->findChild<DestructiveButton*>() : nullptr;
    }
    return nullptr;
}
