#include "devicesview.h"

#include "core/l10n.h"
#include "design/controls/displaytext.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/kit/focusreplacement.h"
#include "design/kit/focusscope.h"
#include "design/kit/inputmodality.h"
#include "design/kit/nearband.h"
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
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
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
    m_parts.frame->scroll()->viewport()->installEventFilter(this);
    connect(m_parts.frame->scroll()->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &DevicesView::placeRows);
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
        FocusReplacement::set(unlink, [self, hwid = device.hwid]() -> QWidget* {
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
            m_room = new QWidget;
            m_room->installEventFilter(this);
            m_parts.section->addRow(m_room);
            m_sectionSlot->layout()->addWidget(m_parts.section);
        }
        renderRows(body->devices);
        // Shown now, not on the layout's turn: the focus may go into it at once, also from
        // a question that closes over it.
        m_parts.section->show();
    } else if (m_parts.section) {
        renderRows({});
        m_room = nullptr;
        SettingsSection* old = std::exchange(m_parts.section, nullptr);
        old->hide();
        old->deleteLater();
    }
}

int DevicesView::rowHeight(const Row& r)
{
    // Rows of a kind are alike in height (one line each, cut to the width): measured once on
    // a row of that kind.
    int& height = m_heights[r.subtitle.isEmpty() ? 1 : 0];
    if (height <= 0) {
        QWidget* unlink = nullptr;
        std::unique_ptr<QWidget> sample(row(r.device, r.subtitle, &unlink));
        sample->setParent(m_room);
        sample->ensurePolished();
        height = std::max(1, sample->sizeHint().height());
    }
    if (m_dividerHeight < 0) {
        std::unique_ptr<QWidget> sample(SettingsRows::divider());
        sample->setParent(m_room);
        m_dividerHeight = std::max(0, sample->sizeHint().height());
    }
    return height;
}

void DevicesView::build(qsizetype index)
{
    Row& r = m_rows[index].second;
    if (!r.widget) {
        r.widget = row(r.device, r.subtitle, &r.unlink);
        r.widget->setParent(m_room);
    }
    if (index > 0 && !r.divider) {
        r.divider = SettingsRows::divider();
        r.divider->setParent(m_room);
    }
    const int width = m_room->width();
    if (r.divider) {
        r.divider->setGeometry(0, r.top - m_dividerHeight, width, m_dividerHeight);
        r.divider->setVisible(index > 0);
    }
    r.widget->setGeometry(0, r.top, width, rowHeight(r));
    r.widget->show();
}

void DevicesView::buildForFocus(qsizetype index)
{
    if (m_rows.at(index).second.widget)
        return;
    build(index);
    m_built.insert(std::lower_bound(m_built.begin(), m_built.end(), index), index);
    chainRows();
}

void DevicesView::drop(Row& r)
{
    for (QWidget* w : {r.widget, r.divider})
        if (w) {
            w->hide();
            w->deleteLater();
        }
    r.widget = r.divider = r.unlink = nullptr;
}

void DevicesView::placeRows()
{
    if (!m_room || m_rows.isEmpty())
        return;
    // A short list is built whole.
    const bool whole = m_rows.size() <= DevicesLook().keptRows;
    const auto [from, to] =
        NearBand::of(m_parts.frame->scroll()->viewport(), m_room, {}, DevicesLook().nearRows);
    const auto first =
        whole ? m_rows.begin() : std::partition_point(m_rows.begin(), m_rows.end(), [&](const auto& keyed) {
            return keyed.second.top + m_heights[0] + m_heights[1] < from;
        });
    QList<qsizetype> built;
    for (auto it = first; it != m_rows.end() && (whole || it->second.top <= to); ++it)
        built.append(it - m_rows.begin());
    const QWidget* focus = QApplication::focusWidget();
    for (const qsizetype i : std::as_const(m_built)) {
        if (i >= m_rows.size() || std::binary_search(built.cbegin(), built.cend(), i))
            continue;
        Row& r = m_rows[i].second;
        if (r.widget && focus && r.widget->isAncestorOf(focus))
            built.insert(std::lower_bound(built.begin(), built.end(), i), i);
        else
            drop(r);
    }
    for (const qsizetype i : std::as_const(built))
        build(i);
    if (built != m_built) {
        m_built = std::move(built);
        chainRows();
    }
}

void DevicesView::chainRows()
{
    // The keyboard and a screen reader meet the rows in the order they are shown: the focus
    // chain follows it, and so does the order of the room's children.
    QWidget* before = nullptr;
    for (const qsizetype i : std::as_const(m_built)) {
        const Row& r = m_rows.at(i).second;
        if (r.divider)
            r.divider->raise();
        r.widget->raise();
        if (r.unlink) {
            if (before)
                QWidget::setTabOrder(before, r.unlink);
            before = r.unlink;
        }
    }
}

bool DevicesView::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_room && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) ||
        (watched == m_parts.frame->scroll()->viewport() && event->type() == QEvent::Resize))
        placeRows();
    return QWidget::eventFilter(watched, event);
}

void DevicesView::renderRows(const QList<AccountDevice>& devices)
{
    // Rows are kept by device: a reload or an unlink builds only the rows of devices that
    // are new or read differently, and only near what is on screen.
    QHash<QString, qsizetype> was;
    was.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        was.insert(m_rows.at(i).first, i);
    QList<bool> kept(m_rows.size(), false);
    QList<std::pair<QString, Row>> next;
    next.reserve(devices.size());
    QHash<QString, int> seen;
    const QDateTime now = QDateTime::currentDateTime();
    for (const AccountDevice& d : devices) {
        const QString key = d.hwid + QChar(0x1f) + QString::number(seen[d.hwid]++);
        const QString subtitle = DeviceTexts::subtitle(d, now);
        const auto it = was.constFind(key);
        if (it != was.cend() && m_rows.at(*it).second.device == d &&
            m_rows.at(*it).second.subtitle == subtitle) {
            kept[*it] = true;
            next.append({key, m_rows.at(*it).second});
            continue;
        }
        Row r;
        r.device = d;
        r.subtitle = subtitle;
        next.append({key, r});
    }

    // The keyboard on a row that goes moves to the row that took its place, the one before
    // it at the end, else the screen's first control; before the row goes, so that Qt does
    // not hand the focus on to a stranger first.
    QWidget* focus = QApplication::focusWidget();
    QWidget* focusedGone = nullptr;
    qsizetype focusedButton = -1;
    QList<Row> gone;
    for (qsizetype i = 0, button = 0; i < m_rows.size(); ++i) {
        const Row& r = m_rows.at(i).second;
        if (!kept.at(i)) {
            if (focus && r.widget && r.widget->isAncestorOf(focus)) {
                focusedGone = r.widget;
                focusedButton = button;
            }
            gone.append(r);
        }
        button += r.device.current.value_or(false) ? 0 : 1;
    }

    std::swap(m_rows, next);
    // Kept rows are known by their widgets from here: the old places mean nothing now.
    m_built.clear();
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).second.widget)
            m_built.append(i);
    if (m_room) {
        int bottom = 0;
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            Row& r = m_rows[i].second;
            const int height = rowHeight(r);
            r.top = bottom + (i > 0 ? m_dividerHeight : 0);
            bottom = r.top + height;
        }
        m_room->setFixedHeight(bottom);
        // Rows kept place themselves anew; the old first row may now need its divider.
        for (const qsizetype i : std::as_const(m_built))
            build(i);
        placeRows();
        chainRows();
    }
    if (focusedGone) {
        QWidget* target = nullptr;
        QList<qsizetype> buttons;
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            if (!m_rows.at(i).second.device.current.value_or(false))
                buttons.append(i);
        if (!buttons.isEmpty()) {
            const qsizetype i = buttons.at(std::clamp<qsizetype>(focusedButton, 0, buttons.size() - 1));
            buildForFocus(i);
            target = m_rows.at(i).second.unlink;
        }
        if (!target) {
            const QList<QWidget*> chain = FocusScope::chain(this);
            const auto first = std::find_if(chain.begin(), chain.end(), [focusedGone](QWidget* w) {
                return w != focusedGone && !focusedGone->isAncestorOf(w);
            });
            target = first == chain.end() ? nullptr : *first;
        }
        if (target)
            target->setFocus(InputModality::focusReason());
    }
    for (Row& r : gone)
        drop(r);
}

QWidget* DevicesView::unlinkButton(const QString& hwid)
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const Row& r = m_rows.at(i).second;
        if (r.device.hwid != hwid || r.device.current.value_or(false))
            continue;
        if (m_room)
            buildForFocus(i);
        return m_rows.at(i).second.unlink;
    }
    return nullptr;
}
