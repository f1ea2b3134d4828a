#include "splitview.h"

#include "core/attempt.h"
#include "core/currenterror.h"
#include "core/core.h"
#include "core/detach.h"
#include "core/l10n.h"
#include "design/controls/displaytext.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibtheme.h"
#include "design/kit/quiblist.h"
#include "design/kit/quiblistfeed.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingssection.h"
#include "design/kit/settingsdivider.h"
#include "design/kit/settingsswitch.h"
#include "design/kit/settingstoggle.h"
#include "screen/screenparts.h"
#include "splitmodel.h"
#include "core/trafficrecords.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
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

// Reads a reply's body as T, off the GUI thread when it is large.
template <typename T>
QCoro::Task<Attempt<T>> splitDecode(QByteArray body)
{
    struct Out
    {
        std::optional<T> value;
        std::exception_ptr error;
    };
    // Built before the co_await: g++ 12 destroys a temporary inside one twice.
    std::function<Out()> work = [body] {
        Out out;
        try {
            out.value = decodeJson<T>(body);
        } catch (...) {
            out.error = std::current_exception();
        }
        return out;
    };
    Out out = co_await QuibListFeed::run<Out>(body.size(), std::move(work));
    Attempt<T> read;
    if (out.error) {
        try {
            std::rethrow_exception(out.error);
        } catch (...) {
            read.failure = describeCurrentError();
        }
    } else {
        read.value = std::move(out.value);
    }
    co_return read;
}

// A titled block whose card is a painted list.
QWidget* splitListSection(const QString& title, const QString& icon, QuibList* list)
{
    const SettingsRowsLook kit;
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kit.sectionSpacing);
    column->addLayout(SettingsSection::heading(title, icon));
    list->setAccessibleName(L(title));
    list->setCard(kit.cardRadius);
    list->setPadding(kit.cardPadY, kit.cardPadY);
    column->addWidget(list);
    return box;
}

} // namespace

// An entry of the user's own (symbol, the text over its kind, the delete button) or of
// the service's (the text alone). The text wraps and the row grows with it.
class SplitRowPainter : public QuibListRows
{
public:
    explicit SplitRowPainter(bool service) : m_service(service) {}

    struct Parts
    {
        QRect icon, texts, remove;
    };
    Parts parts(const QRect& rect) const
    {
        const QRect inner = rect.adjusted(m_look.rowPadX, m_look.rowPadY, -m_look.rowPadX, -m_look.rowPadY);
        Parts out;
        if (m_service) {
            out.texts = inner;
            return out;
        }
        out.icon = QRect(inner.left(), inner.top(), m_look.iconWidth, inner.height());
        out.remove = QRect(inner.right() + 1 - m_look.hitArea, inner.center().y() - m_look.hitArea / 2 + 1,
                           m_look.hitArea, m_look.hitArea);
        const int left = out.icon.right() + 1 + m_look.rowSpacing;
        out.texts = QRect(left, inner.top(), std::max(0, out.remove.left() - m_look.rowSpacing - left), inner.height());
        return out;
    }

    int textHeight(const SplitEntryRow& row, int width) const
    {
        int h = paintTextBlock(QuibFont::body(), displayableText(row.text), width);
        if (!m_service)
            h += m_look.lineSpacing + QFontMetrics(QuibFont::caption()).height();
        return h;
    }

    int height(const QModelIndex& index, int width) const override
    {
        const int texts = textHeight(rowAt(index), parts(QRect(0, 0, width, 100)).texts.width());
        return 2 * m_look.rowPadY + (m_service ? texts : std::max(m_look.hitArea, texts));
    }

    void paint(QPainter& p, const QRect& rect, const QModelIndex& index, State) const override
    {
        const QuibPalette& palette = QuibTheme::shared().palette();
        const SplitEntryRow& row = rowAt(index);
        const Parts at = parts(rect);
        if (index.row() > 0)
            paintRowDivider(p, rect, at.texts.left() - rect.left());
        p.setRenderHint(QPainter::Antialiasing);
        const int w = at.texts.width();
        const int block = textHeight(row, w);
        const int top = at.texts.top() + std::max(0, (at.texts.height() - block) / 2);
        p.setPen(m_service ? palette.hint : palette.text);
        const int textHeight =
            paintTextBlock(QuibFont::body(), displayableText(row.text), w, &p, QPointF(at.texts.left(), top));
        if (m_service)
            return;
        const QFont caption = QuibFont::caption();
        p.setFont(caption);
        p.setPen(palette.hint);
        p.drawText(QRect(at.texts.left(), top + textHeight + m_look.lineSpacing, w, QFontMetrics(caption).height()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   L(row.cidr ? SplitEntriesModel::addressNote : SplitEntriesModel::siteNote));
        QuibGlyph(row.cidr ? QStringLiteral("server.rack") : QStringLiteral("globe"), m_look.iconSize)
            .paint(p, QRectF(at.icon), palette.hint);
        QuibGlyph(QStringLiteral("trash"), m_look.iconSize).paint(p, QRectF(at.remove), palette.hint);
    }

private:
    static const SplitEntryRow& rowAt(const QModelIndex& index)
    {
        return static_cast<const SplitEntriesModel*>(index.model())->row(index.row());
    }

    bool m_service;
    SplitLook m_look;
};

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

    m_own = new SplitEntriesModel(false, this);
    m_service = new SplitEntriesModel(true, this);
    m_ownPainter = std::make_unique<SplitRowPainter>(false);
    m_servicePainter = std::make_unique<SplitRowPainter>(true);

    m_ownList = new QuibList;
    m_ownList->setRows(m_ownPainter.get());
    m_ownList->setModel(m_own);
    m_ownList->installEventFilter(this);
    connect(m_ownList, &QuibList::activated, this, &SplitView::removeRow);
    m_ownBox = splitListSection(ownTitle, QStringLiteral("list.bullet"), m_ownList);
    blocks->addWidget(m_ownBox);
    m_empty = footnoteLine(L(emptyText));
    blocks->addWidget(m_empty);

    m_serviceList = new QuibList;
    m_serviceList->setRows(m_servicePainter.get());
    m_serviceList->setModel(m_service);
    m_serviceBox = splitListSection(serviceTitle, QStringLiteral("checkmark.shield"), m_serviceList);
    blocks->addWidget(m_serviceBox);

    render();
}

SplitView::~SplitView()
{
    // The rows' painters go before the lists do.
    m_ownList->setModel(nullptr);
    m_serviceList->setModel(nullptr);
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
    const auto reply = co_await attemptRead<QuibListFeed::Body>(m_core, QStringLiteral("/api/split"), readTimeout);
    if (!self || !token)
        co_return;
    Attempt<std::optional<SplitState>> state{std::nullopt, reply.failure};
    if (reply.value)
        state = co_await splitDecode<std::optional<SplitState>>(reply.value->bytes);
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
    const auto reply = co_await attempt<QuibListFeed::Body>(m_core, QStringLiteral("POST"),
                                                            QStringLiteral("/api/split"), std::move(state), writeTimeout);
    if (!self)
        co_return;
    Attempt<SplitState> written{std::nullopt, reply.failure};
    // Only the latest write's reply is read.
    if (reply.value && seq == m_seq)
        written = co_await splitDecode<SplitState>(reply.value->bytes);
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
    m_own->set(m_split->domains.value_or(QStringList{}), m_split->cidrs.value_or(QStringList{}));
    const bool any = m_own->rowCount() > 0;
    m_ownBox->setVisible(any);
    m_empty->setVisible(!any);
}

void SplitView::renderService()
{
    if (m_policy)
        m_service->set(m_policy->domains.value_or(QStringList{}), m_policy->cidrs.value_or(QStringList{}));
    else
        m_service->set({}, {});
    m_serviceBox->setVisible(m_service->rowCount() > 0);
}

void SplitView::removeRow(int row)
{
    if (!m_split || row < 0 || row >= m_own->rowCount())
        return;
    const SplitEntryRow entry = m_own->row(row);
    remove(*m_split, entry.text, entry.cidr);
}

QRect SplitView::removeRect(int row) const
{
    return m_ownPainter->parts(m_ownList->rowRect(row)).remove;
}

QRect SplitView::textRect(QuibList* list, int row) const
{
    const SplitRowPainter& painter = list == m_ownList ? *m_ownPainter : *m_servicePainter;
    const QRect texts = painter.parts(list->rowRect(row)).texts;
    const auto* model = static_cast<const SplitEntriesModel*>(list->model());
    const int h = painter.textHeight(model->row(row), texts.width());
    return QRect(texts.left(), texts.top() + std::max(0, (texts.height() - h) / 2), texts.width(), h);
}

bool SplitView::eventFilter(QObject* watched, QEvent* event)
{
    // Only the delete button removes an entry; a click elsewhere picks the row.
    if (watched == m_ownList &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        const int row = m_ownList->rowAt(at.y());
        if (row >= 0 && mouse->button() == Qt::LeftButton && !removeRect(row).contains(at)) {
            m_ownList->setCurrentRow(row);
            m_ownList->setFocus(Qt::MouseFocusReason);
            return true;
        }
    } else if (watched == m_ownList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            removeRow(m_ownList->currentRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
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
    return m_ownBox->isVisibleTo(this) ? m_own->texts() : QStringList{};
}

QStringList SplitView::serviceShown() const
{
    return m_serviceBox->isVisibleTo(this) ? m_service->texts() : QStringList{};
}

QString SplitView::emptyShown() const
{
    return m_empty->isVisibleTo(this) ? m_empty->text() : QString();
}
