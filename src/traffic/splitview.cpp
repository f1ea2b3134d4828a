#include "splitview.h"

#include "core/attempt.h"
#include "core/core.h"
#include "core/detach.h"
#include "core/l10n.h"
#include "design/controls/glyphview.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtheme.h"
#include "design/kit/settingsdivider.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingssection.h"
#include "design/kit/settingsswitch.h"
#include "design/kit/settingstoggle.h"
#include "screen/screenparts.h"
#include "core/trafficrecords.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

struct SplitLook
{
    int blockSpacing = 20, entryGap = 8;
    int rowPadX = 14, rowPadY = 8, rowSpacing = 12, iconWidth = 24, iconSize = 18, lineSpacing = 2;
    int hitArea = 44;
};

// One of the user's own entries: symbol, text over its kind, and a delete button.
QWidget* ownRow(const QString& text, bool cidr, std::function<void()> remove)
{
    const SplitLook look;
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(look.rowPadX, look.rowPadY, look.rowPadX, look.rowPadY);
    line->setSpacing(look.rowSpacing);
    auto* icon = new GlyphView(cidr ? QStringLiteral("server.rack") : QStringLiteral("globe"), look.iconSize);
    icon->setFixedWidth(look.iconWidth);
    icon->setColor(QuibTheme::shared().palette().hint);
    QObject::connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, icon,
                     [icon] { icon->setColor(QuibTheme::shared().palette().hint); });
    line->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(look.lineSpacing);
    auto* title = new QuibTextLabel(text, QuibFont::body(), QuibTextLabel::textRole);
    title->setObjectName(QStringLiteral("entry"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(new QuibTextLabel(L(cidr ? SplitView::addressNote : SplitView::siteNote),
                                       QuibFont::caption(), QuibTextLabel::hintRole));
    line->addLayout(texts, 1);
    auto* trash = new QuibPlainButton;
    trash->setSymbol(QStringLiteral("trash"));
    trash->setLabelColor(QuibTheme::shared().palette().hint);
    trash->setMinimumSize(look.hitArea, look.hitArea);
    trash->setAccessibleName(L(SplitView::removeText, {text}));
    QObject::connect(trash, &QAbstractButton::clicked, row, [remove = std::move(remove)] { remove(); });
    line->addWidget(trash);
    return row;
}

// A section may be replaced from inside a click on one of its own buttons.
void retire(QWidget* section)
{
    if (!section)
        return;
    section->hide();
    section->setParent(nullptr);
    section->deleteLater();
}

QWidget* serviceRow(const QString& text)
{
    const SplitLook look;
    auto* label = new QuibTextLabel(text, QuibFont::body(), QuibTextLabel::hintRole);
    label->setObjectName(QStringLiteral("entry"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setContentsMargins(look.rowPadX, look.rowPadY, look.rowPadX, look.rowPadY);
    return label;
}

} // namespace

SplitView::SplitView(Core& core, QWidget* parent) : QWidget(parent), m_core(core)
{
    const SplitLook look;
    const ScreenLook frameLook;
    m_frame = TitledFrame::fill(this, L(titleText));
    QVBoxLayout* column = m_frame->column();
    column->setSpacing(look.blockSpacing);

    m_errorLine = SettingsRows::errorText(std::nullopt);
    column->addWidget(m_errorLine);

    m_spinnerRow = new QWidget;
    auto* spinnerRow = new QHBoxLayout(m_spinnerRow);
    spinnerRow->setContentsMargins(0, frameLook.spinnerTop, 0, 0);
    spinnerRow->addWidget(new SpinnerWheel(frameLook.spinner), 0, Qt::AlignHCenter);
    column->addWidget(m_spinnerRow);

    m_content = new QWidget;
    auto* blocks = new QVBoxLayout(m_content);
    blocks->setContentsMargins(0, 0, 0, 0);
    blocks->setSpacing(look.blockSpacing);
    column->addWidget(m_content);

    // The switches show the state as drawn; a flip saves a copy with the new value.
    m_enable = SettingsRows::toggle(
        enableText, enableNote, QStringLiteral("arrow.triangle.branch"),
        [this] { return m_split && m_split->enabled.value_or(false); },
        [this](bool on) {
            if (!m_split)
                return;
            SplitState next = *m_split;
            next.enabled = on;
            save(next);
        });
    m_list = SettingsRows::toggle(
        listText, listNote, QStringLiteral("globe"),
        [this] { return m_split && m_split->russiaDirect.value_or(false); },
        [this](bool on) {
            if (!m_split)
                return;
            SplitState next = *m_split;
            next.russiaDirect = on;
            save(next);
        });
    auto* switches = SettingsRows::section(titleText, QStringLiteral("arrow.triangle.branch"), std::nullopt,
                                           {m_enable, SettingsRows::divider(), m_list});
    blocks->addWidget(switches);

    auto* entry = new QWidget;
    auto* entryRow = new QHBoxLayout(entry);
    entryRow->setContentsMargins(0, 0, 0, 0);
    entryRow->setSpacing(look.entryGap);
    auto* field = new CapsuleField(L(placeholderText));
    m_input = field->edit();
    entryRow->addWidget(field, 1);
    m_add = new QuibGlassButton(QString(), true);
    m_add->setSymbol(QStringLiteral("plus"));
    m_add->setAccessibleName(L(addText));
    m_add->setTint(QuibTheme::shared().palette().emeraldStrong);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, m_add,
            [this] { m_add->setTint(QuibTheme::shared().palette().emeraldStrong); });
    entryRow->addWidget(m_add);
    blocks->addWidget(entry);
    connect(m_input, &QLineEdit::returnPressed, this, &SplitView::addFromField);
    connect(m_add, &QAbstractButton::clicked, this, &SplitView::addFromField);

    auto* own = new QWidget;
    m_ownHolder = new QVBoxLayout(own);
    m_ownHolder->setContentsMargins(0, 0, 0, 0);
    m_empty = footnoteLine(L(emptyText));
    m_ownHolder->addWidget(m_empty);
    blocks->addWidget(own);

    auto* service = new QWidget;
    m_serviceHolder = new QVBoxLayout(service);
    m_serviceHolder->setContentsMargins(0, 0, 0, 0);
    blocks->addWidget(service);

    render();
}

void SplitView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    detach(read());
}

QCoro::Task<> SplitView::read()
{
    QPointer<SplitView> self(this);
    // Leaving and coming back starts a new read; the old one's answers are dropped.
    delete std::exchange(m_reading, new QObject(this));
    QPointer<QObject> token(m_reading);
    auto state = co_await attemptRead<std::optional<SplitState>>(m_core, QStringLiteral("/api/split"), readTimeout);
    if (!self || !token)
        co_return;
    if (state.value)
        m_split = std::move(*state.value);
    else
        m_error = state.failure;
    render();
    // The rules only add notes: a failed read means none.
    auto policy = co_await attemptRead<std::optional<PolicyRules>>(m_core, QStringLiteral("/api/policy"), readTimeout);
    if (!self || !token)
        co_return;
    m_policy = std::move(policy.value).value_or(std::nullopt);
    render();
}

void SplitView::save(SplitState state)
{
    std::optional<SplitState> previous = m_split;
    m_split = state;
    const qint64 seq = ++m_seq;
    render();
    detach(write(std::move(state), std::move(previous), seq));
}

QCoro::Task<> SplitView::write(SplitState state, std::optional<SplitState> previous, qint64 seq)
{
    QPointer<SplitView> self(this);
    auto written = co_await attempt<SplitState>(m_core, QStringLiteral("POST"), QStringLiteral("/api/split"),
                                                std::move(state), writeTimeout);
    if (self)
        ++m_writesEnded;
    // Only the latest write decides what is shown.
    if (!self || seq != self->m_seq)
        co_return;
    if (written.failure) {
        m_split = std::move(previous);
        m_error = std::move(written.failure);
    } else {
        m_split = std::move(written.value);
        m_error.reset();
    }
    render();
}

void SplitView::addFromField()
{
    if (m_split)
        add(*m_split);
}

void SplitView::add(SplitState state)
{
    const QString text = trimSpacesAndTabs(m_input->text()).toLower();
    if (text.isEmpty())
        return;
    if (isAddress(text)) {
        QStringList list = state.cidrs.value_or(QStringList{});
        list.append(text);
        state.cidrs = SplitEntries::sortedUnique(std::move(list));
    } else {
        const QString site = domain(text);
        if (site.isEmpty())
            return;
        QStringList list = state.domains.value_or(QStringList{});
        list.append(site);
        state.domains = SplitEntries::sortedUnique(std::move(list));
    }
    m_input->clear();
    save(std::move(state));
}

void SplitView::remove(SplitState state, const QString& value, bool cidr)
{
    std::optional<QStringList>& list = cidr ? state.cidrs : state.domains;
    QStringList kept = list.value_or(QStringList{});
    kept.removeAll(value);
    list = std::move(kept);
    save(std::move(state));
}

void SplitView::render()
{
    m_errorLine->setText(m_error);
    m_spinnerRow->setVisible(!m_split && !m_error);
    const bool appearing = m_split && m_content->isHidden();
    m_content->setVisible(m_split.has_value());
    if (!m_split)
        return;
    m_enable->refresh();
    m_list->refresh();
    // Content that comes into view shows its switches where they are, without a slide.
    if (appearing) {
        m_enable->control()->setOn(m_enable->shown(), true);
        m_list->control()->setOn(m_list->shown(), true);
    }
    renderOwn();
    renderService();
}

void SplitView::renderOwn()
{
    QStringList entries;
    QList<bool> cidr;
    for (const QString& d : m_split->domains.value_or(QStringList{})) {
        entries.append(d);
        cidr.append(false);
    }
    for (const QString& c : m_split->cidrs.value_or(QStringList{})) {
        entries.append(c);
        cidr.append(true);
    }
    const QStringList kinds = [&] {
        QStringList k;
        for (bool c : cidr)
            k.append(c ? QStringLiteral("c") : QStringLiteral("d"));
        return k;
    }();
    // Rebuilt only when the entries changed.
    if (m_ownSection && entries + kinds == m_ownShown)
        return;
    retire(std::exchange(m_ownSection, nullptr));
    m_ownShown = entries + kinds;
    m_empty->setVisible(entries.isEmpty());
    if (entries.isEmpty()) {
        m_ownShown.clear();
        return;
    }
    m_ownSection = SettingsRows::section(ownTitle, QStringLiteral("list.bullet"));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i > 0)
            m_ownSection->addRow(SettingsRows::divider());
        const QString text = entries.at(i);
        const bool isCidr = cidr.at(i);
        m_ownSection->addRow(ownRow(text, isCidr, [this, text, isCidr] {
            if (m_split)
                remove(*m_split, text, isCidr);
        }));
    }
    m_ownHolder->addWidget(m_ownSection);
}

void SplitView::renderService()
{
    QStringList entries;
    if (m_policy) {
        entries += m_policy->domains.value_or(QStringList{});
        entries += m_policy->cidrs.value_or(QStringList{});
    }
    if (entries == m_serviceShown && (m_serviceSection != nullptr) == !entries.isEmpty())
        return;
    retire(std::exchange(m_serviceSection, nullptr));
    m_serviceShown = entries;
    if (entries.isEmpty())
        return;
    m_serviceSection = SettingsRows::section(serviceTitle, QStringLiteral("checkmark.shield"));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i > 0)
            m_serviceSection->addRow(SettingsRows::divider());
        m_serviceSection->addRow(serviceRow(entries.at(i)));
    }
    m_serviceHolder->addWidget(m_serviceSection);
}

bool SplitView::spinnerShown() const
{
    return m_spinnerRow->isVisibleTo(this);
}

bool SplitView::contentShown() const
{
    return m_content->isVisibleTo(this);
}

QStringList SplitView::ownShown() const
{
    QStringList out;
    if (m_ownSection)
        for (QLabel* label : m_ownSection->findChildren<QLabel*>(QStringLiteral("entry")))
            out.append(label->text());
    return out;
}

QStringList SplitView::serviceShown() const
{
    QStringList out;
    if (m_serviceSection)
        for (QLabel* label : m_serviceSection->findChildren<QLabel*>(QStringLiteral("entry")))
            out.append(label->text());
    return out;
}

QString SplitView::emptyShown() const
{
    return m_empty->isVisibleTo(this) ? m_empty->text() : QString();
}
