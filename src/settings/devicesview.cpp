#include "devicesview.h"

#include "core/l10n.h"
#include "design/controls/displaytext.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/kit/focusscope.h"
#include "design/kit/quibask.h"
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

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QShortcut>
#include <QShowEvent>

#include <algorithm>
#include <utility>

namespace {
struct DevicesLook
{
    int headerInset = 6, rowPadY = 10, lineSpacing = 2;
};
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
    column->addWidget(m_parts.header);
    m_sectionSlot = new QWidget;
    auto* slot = new QVBoxLayout(m_sectionSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_sectionSlot);
    m_parts.progress = new LoadingLine(QStringLiteral("Загружаем устройства…"));
    column->addWidget(m_parts.progress);
    m_parts.errorLine = SettingsRows::errorText(std::nullopt);
    column->addWidget(m_parts.errorLine);
    column->addStretch(1);

    m_parts.question = quibAsk(this, QString(), std::nullopt, {});
    connect(m_parts.question, &QuibAsk::presentedChanged, this, [this](bool shown) {
        if (!shown)
            m_devices->setRemoving(std::nullopt);
    });

    for (const QKeySequence& keys : {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, m_devices, &LinkedDevices::load);
    }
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

QWidget* DevicesView::row(const AccountDevice& device, const QString& sub, QWidget** unlinkOut)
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
    *unlinkOut = nullptr;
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
        FocusScope::setReplacement(unlink, [self, hwid = device.hwid]() -> QWidget* {
            return self ? self->unlinkButton(hwid) : nullptr;
        });
        line->addWidget(unlink, 0, Qt::AlignVCenter);
        *unlinkOut = unlink;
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
    m_parts.errorLine->setText(error);
    if (body) {
        m_parts.header->setText(DeviceTexts::header(*body));
        if (!m_parts.section) {
            m_parts.section = SettingsRows::section(
                QStringLiteral("Устройства"), QStringLiteral("laptopcomputer.and.iphone"), std::nullopt, {});
            m_sectionSlot->layout()->addWidget(m_parts.section);
        }
        renderRows(body->devices);
        // Shown now, not on the layout's turn: the focus may go into it at once, also from
        // a question that closes over it.
        m_parts.section->show();
    } else if (m_parts.section) {
        renderRows({});
        SettingsSection* old = std::exchange(m_parts.section, nullptr);
        old->hide();
        old->deleteLater();
    }
}

void DevicesView::renderRows(const QList<AccountDevice>& devices)
{
    // Rows are kept by device: a reload or an unlink builds only the rows of devices that
    // are new or read differently, and lays out the list again only when its order changed.
    QHash<QString, qsizetype> was;
    was.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        was.insert(m_rows.at(i).first, i);
    QList<bool> kept(m_rows.size(), false);
    QList<std::pair<QString, Row>> next;
    next.reserve(devices.size());
    QHash<QString, int> seen;
    const QDateTime now = QDateTime::currentDateTime();
    bool reordered = devices.size() != m_rows.size();
    for (const AccountDevice& d : devices) {
        const QString key = d.hwid + QChar(0x1f) + QString::number(seen[d.hwid]++);
        const QString subtitle = DeviceTexts::subtitle(d, now);
        const auto it = was.constFind(key);
        if (it != was.cend() && m_rows.at(*it).second.device == d &&
            m_rows.at(*it).second.subtitle == subtitle) {
            kept[*it] = true;
            reordered = reordered || *it != next.size();
            next.append({key, m_rows.at(*it).second});
            continue;
        }
        reordered = true;
        Row r;
        r.device = d;
        r.subtitle = subtitle;
        r.widget = row(d, subtitle, &r.unlink);
        r.divider = SettingsRows::divider();
        next.append({key, r});
    }

    // The keyboard on a row that goes moves to the row that took its place, the one before
    // it at the end, else the screen's first control; before the row goes, so that Qt does
    // not hand the focus on to a stranger first.
    QWidget* focus = QApplication::focusWidget();
    qsizetype focusedGone = -1, focusedButton = -1;
    for (qsizetype i = 0, button = 0; i < m_rows.size(); ++i) {
        const Row& r = m_rows.at(i).second;
        if (!kept.at(i) && focus && r.widget->isAncestorOf(focus)) {
            focusedGone = i;
            focusedButton = button;
        }
        button += r.unlink ? 1 : 0;
    }

    QVBoxLayout* column = m_parts.section->parts().rows;
    if (reordered) {
        while (column->count() > 0)
            delete column->takeAt(0);
        for (qsizetype i = 0; i < next.size(); ++i) {
            const Row& r = next.at(i).second;
            column->addWidget(r.divider);
            r.divider->setVisible(i > 0);
            column->addWidget(r.widget);
            r.widget->show();
        }
    }
    std::swap(m_rows, next);
    if (focusedGone >= 0) {
        const QList<QWidget*> buttons = unlinkButtons();
        QWidget* target = nullptr;
        if (!buttons.isEmpty())
            target = buttons.at(std::clamp<qsizetype>(focusedButton, 0, buttons.size() - 1));
        if (!target) {
            const QWidget* gone = next.at(focusedGone).second.widget;
            const QList<QWidget*> chain = FocusScope::chain(this);
            const auto first = std::find_if(chain.begin(), chain.end(), [gone](QWidget* w) {
                return w != gone && !gone->isAncestorOf(w);
            });
            target = first == chain.end() ? nullptr : *first;
        }
        if (target)
            target->setFocus(FocusScope::reason());
    }
    for (qsizetype i = 0; i < next.size(); ++i)
        if (!kept.at(i)) {
            const Row& r = next.at(i).second;
            for (QWidget* w : {r.widget, r.divider}) {
                w->hide();
                w->deleteLater();
            }
        }
}

QWidget* DevicesView::unlinkButton(const QString& hwid) const
{
    for (const auto& [key, r] : m_rows)
        if (r.unlink && r.device.hwid == hwid)
            return r.unlink;
    return nullptr;
}

QList<QWidget*> DevicesView::unlinkButtons() const
{
    QList<QWidget*> buttons;
    for (const auto& [key, r] : m_rows)
        if (r.unlink)
            buttons << r.unlink;
    return buttons;
}
