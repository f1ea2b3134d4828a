#include "splitview.h"

#include "core/detach.h"
#include "core/l10n.h"
#include "design/controls/displaytext.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtheme.h"
#include "design/kit/quiblist.h"
#include "design/kit/quiblisttext.h"
#include "design/kit/settingsdivider.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingssection.h"
#include "design/kit/settingsswitch.h"
#include "design/kit/settingstoggle.h"
#include "platform/announcer.h"
#include "screen/screenparts.h"
#include "splitmodel.h"
#include "splittunnel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

struct SplitLook
{
    int blockSpacing = 20, entryGap = 8;
    int rowPadX = 14, rowPadY = 8, rowSpacing = 12, iconWidth = 24, iconSize = 18, lineSpacing = 2;
    int hitArea = 44;
    int keptBlocks = 600; // rows' texts kept laid out, per list
};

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
class SplitRowPainter final : public QuibListRows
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
        out.texts = QRect(left, inner.top(), std::max(0, out.remove.left() - m_look.rowSpacing - left),
                          inner.height());
        return out;
    }

    int textHeight(const SplitEntryRow& row, int width) const
    {
        int h = block(row.text, width).height;
        if (!m_service)
            h += m_look.lineSpacing + QFontMetrics(QuibFont::caption()).height();
        return h;
    }

    int height(const QModelIndex& index, int width) const override
    {
        const int texts = textHeight(rowAt(index), parts(QRect(0, 0, width, 100)).texts.width());
        return 2 * m_look.rowPadY + (m_service ? texts : std::max(m_look.hitArea, texts));
    }

    void paint(QPainter& p, const QRect& rect, const QModelIndex& index, State state) const override
    {
        const QuibPalette& palette = QuibTheme::shared().palette();
        const SplitEntryRow& row = rowAt(index);
        const Parts at = parts(rect);
        if (index.row() > 0)
            paintRowDivider(p, rect, at.texts.left() - rect.left());
        p.setRenderHint(QPainter::Antialiasing);
        const int w = at.texts.width();
        const int top = at.texts.top() + std::max(0, (at.texts.height() - textHeight(row, w)) / 2);
        p.setPen(m_service ? palette.hint : palette.text);
        const TextBlock text = block(row.text, w);
        text.draw(p, QPointF(at.texts.left(), top));
        if (m_service)
            return;
        const QFont caption = QuibFont::caption();
        p.setPen(palette.hint);
        m_caption.draw(
            p,
            QRect(at.texts.left(), top + text.height + m_look.lineSpacing, w, QFontMetrics(caption).height()),
            caption, L(row.cidr ? SplitEntriesModel::addressNote : SplitEntriesModel::siteNote));
        QuibGlyph(row.cidr ? QStringLiteral("server.rack") : QStringLiteral("globe"), m_look.iconSize)
            .paint(p, QRectF(at.icon), palette.hint);
        // Held down, the button fades as a plain button does.
        p.setOpacity(state.pressed.isEmpty() ? 1.0 : QuibPlainButtonLook().pressedOpacity);
        QuibGlyph(QStringLiteral("trash"), m_look.iconSize).paint(p, QRectF(at.remove), palette.hint);
        p.setOpacity(1.0);
    }

    // Only the delete button acts; the rest of the row just becomes current.
    QString actionAt(const QModelIndex& index, const QRect& rect, const QPoint& pos) const override
    {
        if (m_service || !parts(rect).remove.contains(pos))
            return {};
        const QStringList actions = index.data(QuibList::actionsRole).toStringList();
        return actions.value(0);
    }

private:
    // A row's text wrapped to a width. Each is laid out once and kept while its row is
    // painted now and then: the screen repaints around a list (a row removed, the field
    // typed in) without shaping every row in view again.
    TextBlock block(const QString& text, int width) const
    {
        return m_blocks.block(QuibFont::body(), displayableText(text), width);
    }

    static const SplitEntryRow& rowAt(const QModelIndex& index)
    {
        return static_cast<const SplitEntriesModel*>(index.model())->row(index.row());
    }

    bool m_service;
    SplitLook m_look;
    QuibListText m_caption;
    TextBlocks m_blocks{m_look.keptBlocks};
};

SplitView::SplitView(Core& core, QWidget* parent) : QWidget(parent), m_tunnel(new SplitTunnel(core, this))
{
    const SplitLook look;
    const ScreenLook frameLook;
    Parts& ui = m_parts;
    ui.frame = TitledFrame::fill(this, L(titleText));
    QVBoxLayout* column = ui.frame->column();
    column->setSpacing(look.blockSpacing);

    ui.error = SettingsRows::errorText(std::nullopt);
    column->addWidget(ui.error);

    ui.spinner = new QWidget;
    auto* spinnerRow = new QHBoxLayout(ui.spinner);
    spinnerRow->setContentsMargins(0, frameLook.spinnerTop, 0, 0);
    spinnerRow->addWidget(new SpinnerWheel(frameLook.spinner), 0, Qt::AlignHCenter);
    column->addWidget(ui.spinner);

    ui.content = new QWidget;
    auto* blocks = new QVBoxLayout(ui.content);
    blocks->setContentsMargins(0, 0, 0, 0);
    blocks->setSpacing(look.blockSpacing);
    column->addWidget(ui.content);

    // The switches show the state as drawn; a flip saves a copy with the new value.
    const auto flip = [this](std::optional<bool> SplitState::*field) {
        return [this, field](bool on) {
            const std::optional<SplitState>& split = m_tunnel->split();
            if (!split)
                return;
            SplitState next = *split;
            next.*field = on;
            m_tunnel->save(std::move(next));
        };
    };
    const auto shows = [this](std::optional<bool> SplitState::*field) {
        return [this, field] {
            const std::optional<SplitState>& split = m_tunnel->split();
            return split && ((*split).*field).value_or(false);
        };
    };
    ui.enable = SettingsRows::toggle(enableText, enableNote, QStringLiteral("arrow.triangle.branch"),
                                     shows(&SplitState::enabled), flip(&SplitState::enabled));
    ui.list = SettingsRows::toggle(listText, listNote, QStringLiteral("globe"),
                                   shows(&SplitState::russiaDirect), flip(&SplitState::russiaDirect));
    auto* switches = SettingsRows::section(titleText, QStringLiteral("arrow.triangle.branch"), std::nullopt,
                                           {ui.enable, SettingsRows::divider(), ui.list});
    blocks->addWidget(switches);

    auto* entry = new QWidget;
    auto* entryRow = new QHBoxLayout(entry);
    entryRow->setContentsMargins(0, 0, 0, 0);
    entryRow->setSpacing(look.entryGap);
    auto* field = new CapsuleField(L(placeholderText));
    ui.input = field->edit();
    ui.input->setAccessibleName(L(fieldName));
    entryRow->addWidget(field, 1);
    ui.add = new QuibGlassButton(QString(), true);
    ui.add->setSymbol(QStringLiteral("plus"));
    ui.add->setAccessibleName(L(addText));
    ui.add->setTint(QuibTheme::shared().palette().emeraldStrong);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, ui.add,
            [this] { m_parts.add->setTint(QuibTheme::shared().palette().emeraldStrong); });
    entryRow->addWidget(ui.add);
    blocks->addWidget(entry);
    connect(ui.input, &QLineEdit::returnPressed, this, &SplitView::addFromField);
    connect(ui.add, &QAbstractButton::clicked, this, &SplitView::addFromField);

    m_ownPainter = std::make_unique<SplitRowPainter>(false);
    m_servicePainter = std::make_unique<SplitRowPainter>(true);

    ui.ownList = new QuibList;
    ui.ownList->setRows(m_ownPainter.get());
    ui.ownList->setModel(&m_tunnel->own());
    // A row has no action of its own: moving through the list never deletes. The delete
    // button (its named action) and the Delete key on the current row do.
    ui.ownList->setActivatable(false);
    ui.ownList->installEventFilter(this);
    // The keyboard and the reader go on from the row that takes the deleted one's place.
    connect(ui.ownList, &QuibList::actionTriggered, m_tunnel, [this](int row) {
        m_parts.ownList->setFocus(Qt::OtherFocusReason);
        const QString text =
            row >= 0 && row < m_tunnel->own().rowCount() ? m_tunnel->own().row(row).text : QString();
        m_tunnel->removeRow(row);
        // The row is gone from under the reader: it hears which.
        if (!text.isEmpty())
            Announcer::shared().announce(L(removedText, {text}), m_parts.ownList);
    });
    ui.ownBox = splitListSection(ownTitle, QStringLiteral("list.bullet"), ui.ownList);
    blocks->addWidget(ui.ownBox);
    ui.empty = footnoteLine(L(emptyText));
    blocks->addWidget(ui.empty);

    ui.serviceList = new QuibList;
    ui.serviceList->setActivatable(false);
    ui.serviceList->setRows(m_servicePainter.get());
    ui.serviceList->setModel(&m_tunnel->service());
    ui.serviceBox = splitListSection(serviceTitle, QStringLiteral("checkmark.shield"), ui.serviceList);
    blocks->addWidget(ui.serviceBox);

    connect(m_tunnel, &SplitTunnel::changed, this, &SplitView::render);
    // A long list's rows arrive after the change that asked for them.
    connect(&m_tunnel->own(), &SplitEntriesModel::changed, this, &SplitView::renderLists);
    connect(&m_tunnel->service(), &SplitEntriesModel::changed, this, &SplitView::renderLists);
    render();
}

SplitView::~SplitView()
{
    // The rows' painters go before the lists do.
    m_parts.ownList->setModel(nullptr);
    m_parts.serviceList->setModel(nullptr);
}

void SplitView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    detach(m_tunnel->read());
}

void SplitView::addFromField()
{
    if (m_tunnel->split())
        add(*m_tunnel->split());
}

void SplitView::add(SplitState state)
{
    if (const auto added = m_tunnel->add(std::move(state), m_parts.input->text())) {
        m_parts.input->clear();
        // The reader hears the new row as the list reads it, the focus staying in the field.
        Announcer::shared().announce(
            added->text + QStringLiteral(", ") +
                L(added->cidr ? SplitEntriesModel::addressNote : SplitEntriesModel::siteNote),
            m_parts.input);
    }
}

void SplitView::render()
{
    const Parts& ui = m_parts;
    const std::optional<SplitState>& split = m_tunnel->split();
    ui.error->setText(m_tunnel->error());
    ui.spinner->setVisible(!split && !m_tunnel->error());
    const bool appearing = split && ui.content->isHidden();
    ui.content->setVisible(split.has_value());
    if (!split)
        return;
    ui.enable->refresh();
    ui.list->refresh();
    // Content that comes into view shows its switches where they are, without a slide.
    if (appearing) {
        ui.enable->control()->setOn(ui.enable->shown(), true);
        ui.list->control()->setOn(ui.list->shown(), true);
    }
    renderLists();
}

void SplitView::renderLists()
{
    if (!m_tunnel->split())
        return;
    const bool any = m_tunnel->own().rowCount() > 0;
    // The last entry deleted: the keyboard goes to the field that adds one.
    if (!any && m_parts.ownList->hasFocus())
        m_parts.input->setFocus(Qt::OtherFocusReason);
    m_parts.ownBox->setVisible(any);
    m_parts.empty->setVisible(!any);
    m_parts.serviceBox->setVisible(m_tunnel->service().rowCount() > 0);
    // The lists learn their new heights a turn later: asked now, the cards take them in
    // this layout pass and never show a frame at the height of the rows before.
    m_parts.ownList->updateGeometry();
    m_parts.serviceList->updateGeometry();
}

QRect SplitView::removeRect(int row) const
{
    return m_ownPainter->parts(m_parts.ownList->rowRect(row)).remove;
}

QRect SplitView::textRect(QuibList* list, int row) const
{
    const SplitRowPainter& painter = list == m_parts.ownList ? *m_ownPainter : *m_servicePainter;
    const QRect texts = painter.parts(list->rowRect(row)).texts;
    const auto* model = static_cast<const SplitEntriesModel*>(list->model());
    const int h = painter.textHeight(model->row(row), texts.width());
    return QRect(texts.left(), texts.top() + std::max(0, (texts.height() - h) / 2), texts.width(), h);
}

bool SplitView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_parts.ownList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            removeCurrent();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SplitView::removeCurrent()
{
    QuibList* own = m_parts.ownList;
    const int row = own->currentRow();
    if (row >= 0)
        own->trigger(row, own->rowActions(row).value(0));
}
