#include "devicesview.h"

#include "core/l10n.h"
#include "design/controls/displaytext.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/kit/focusscope.h"
#include "design/kit/quibask.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsicon.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingsrowslook.h"
#include "design/kit/settingssection.h"
#include "settings/destructivebutton.h"
#include "settings/dividedrows.h"
#include "settings/elidedline.h"
#include "settings/loadingline.h"
#include "settings/settingsframe.h"

#include <QApplication>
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
        // The list may be drawn again under the question: the focus then comes back to the
        // device's new button.
        FocusScope::setReplacement(unlink, [self, hwid = device.hwid]() -> QWidget* {
            return self ? self->unlinkButton(hwid) : nullptr;
        });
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
    m_parts.errorLine->setText(error);
    // The keyboard on a row's button stays in the list as it is drawn again.
    SettingsSection* old = std::exchange(m_parts.section, nullptr);
    QWidget* focus = QApplication::focusWidget();
    const bool focusInList = old && focus && old->isAncestorOf(focus);
    const QString focusedHwid = focusInList ? focus->property("hwid").toString() : QString();
    const qsizetype focusedRow = focusInList ? unlinkButtons(old).indexOf(focus) : -1;
    if (body) {
        m_parts.header->setText(DeviceTexts::header(*body));
        QList<QWidget*> rows;
        for (const AccountDevice& d : body->devices)
            rows << row(d);
        m_parts.section =
            SettingsRows::section(QStringLiteral("Устройства"), QStringLiteral("laptopcomputer.and.iphone"),
                                  std::nullopt, dividedRows(rows));
        m_sectionSlot->layout()->addWidget(m_parts.section);
        // Shown now, not on the layout's turn: the focus may go into it at once, also from
        // a question that closes over it.
        m_parts.section->show();
    }
    if (focusInList)
        moveFocusFrom(old, focusedHwid, focusedRow);
    if (old) {
        old->hide();
        old->deleteLater();
    }
}

QWidget* DevicesView::unlinkButton(const QString& hwid) const
{
    const QList<QWidget*> buttons = m_parts.section ? unlinkButtons(m_parts.section) : QList<QWidget*>();
    const auto it = std::find_if(buttons.begin(), buttons.end(),
                                 [&hwid](QWidget* b) { return b->property("hwid").toString() == hwid; });
    return it == buttons.end() ? nullptr : *it;
}

QList<QWidget*> DevicesView::unlinkButtons(const QWidget* section)
{
    QList<QWidget*> buttons;
    for (DestructiveButton* b : section->findChildren<DestructiveButton*>())
        buttons << b;
    return buttons;
}

void DevicesView::moveFocusFrom(const QWidget* old, const QString& hwid, qsizetype row)
{
    // Before the old list goes, so that Qt does not hand the focus on to a stranger first:
    // the same device's button, else (the device gone) the one that took its row, the one
    // before it at the end, else the screen's first control.
    QWidget* target = nullptr;
    if (m_parts.section) {
        const QList<QWidget*> buttons = unlinkButtons(m_parts.section);
        target = unlinkButton(hwid);
        if (!target && !buttons.isEmpty())
            target = buttons.at(std::clamp<qsizetype>(row, 0, buttons.size() - 1));
    }
    if (!target) {
        const QList<QWidget*> chain = FocusScope::chain(this);
        const auto first =
            std::find_if(chain.begin(), chain.end(), [old](QWidget* w) { return !old->isAncestorOf(w); });
        target = first == chain.end() ? nullptr : *first;
    }
    if (target)
        target->setFocus(FocusScope::reason());
}
