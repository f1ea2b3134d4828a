/*
 * Builds the server list screen and keeps it in step with the model. Model signals lead to
 * refreshBlocks, for the button and notes above the list, or to syncRows, which copies the sorted
 * groups into m_groups and hands their number to ControlRows; a pick goes through the lighter
 * syncSelection. ControlRows reads m_groups by index through callbacks, so that copy has to be
 * current before setRows runs. The appear and refresh coroutines load profiles, play the rows'
 * entrance through setShown and, after a refresh, report with a toast.
 */
#include "serversview.h"

#include "core/l10n.h"
#include "design/controls/glyphline.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibtextlabel.h"
#include "design/kit/controlrows.h"
#include "design/kit/focushold.h"
#include "design/kit/refreshkeys.h"
#include "design/motion/litegraphics.h"
#include "design/motion/quibtransitionlayer.h"
#include "model/appmodel.h"
#include "model/countries.h"
#include "model/regionnames.h"
#include "platform/announcer.h"
#include "platform/desktopprobes.h"
#include "platform/haptics.h"
#include "platform/sharedhelpers.h"
#include "screen/scrollpage.h"
#include "screen/speedbutton.h"
#include "servers/elidednote.h"
#include "servers/refreshbutton.h"
#include "servers/refreshtoast.h"
#include "servers/servercounts.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// A block with some room of its own below it.
QWidget* padBelow(QWidget* content, int below)
{
    // The box has no parent yet, so the caller has to give it one, as buildSpeedBlock does.
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, below);
    layout->setSpacing(0);
    layout->addWidget(content);
    return box;
}

bool isConnected(const AppModel& model)
{
    return model.vpn() == VpnStatus::connected;
}

bool nonEmpty(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}
} // namespace

// The column's room for the country rows: it tells when the layout moves or sizes it.
class RowsSpace final : public QSpacerItem
{
public:
    explicit RowsSpace(std::function<void()> moved)
        : QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), m_moved(std::move(moved))
    {
    }
    void setGeometry(const QRect& rect) override
    {
        // The old rectangle has to be compared before the base class replaces it. Passing on real
        // changes only spares the rows a new placement on every layout pass.
        const bool changed = rect != geometry();
        QSpacerItem::setGeometry(rect);
        if (changed)
            m_moved();
    }

private:
    std::function<void()> m_moved;
};

QString ServersView::failedText()
{
    // setToast compares its text with this one to choose the failed look, so a failure has to be
    // reported with exactly this string.
    return L(QStringLiteral("Не обновилось — показан прежний список"));
}

ServersView::ServersView(AppModel& model, std::function<void()> onPick, QWidget* parent)
    : QWidget(parent), m_model(model), m_onPick(std::move(onPick))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_toolbar = buildToolbar();
    outer->addWidget(m_toolbar);

    m_parts.scroll = screenScroll(this);
    auto* content = new ScrollPage;
    content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(m_look.sidePad, m_look.topPad, m_look.sidePad, m_look.bottomPad);
    m_column->setSpacing(m_look.spacing);

    // This adds its widgets to m_column, so the column has to exist by now, and the call's place
    // here puts them above the notes.
    buildSpeedBlock(content);

    m_parts.autoNote =
        new QuibTextLabel(QString(), QuibFont::footnote(), [](const QuibPalette& p) { return p.orange; });
    m_parts.autoNote->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_parts.autoNote->setWordWrap(true);
    m_parts.autoNote->setContentsMargins(0, 0, 0, m_look.noteBelow);
    m_column->addWidget(m_parts.autoNote);

    m_parts.aiNote = new ElidedNote(QuibFont::footnote(), QuibTextLabel::hintRole);
    m_parts.aiNote->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_parts.aiNote->setContentsMargins(0, 0, 0, m_look.noteBelow);
    m_column->addWidget(m_parts.aiNote);

    ServerRowData automatic;
    automatic.title = QStringLiteral("Автоматически");
    automatic.subtitle = QStringLiteral("Самый быстрый сервер");
    automatic.selected = !m_model.selected().has_value();
    // The choices, one list: the automatic row, then room for every country row (the rows
    // built sit in it at their group's place).
    auto* choices = new QWidget(content);
    auto* choiceColumn = new QVBoxLayout(choices);
    choiceColumn->setContentsMargins(0, 0, 0, 0);
    choiceColumn->setSpacing(0);
    m_parts.automatic = new ServerRow(automatic, choices);
    connect(m_parts.automatic, &QAbstractButton::clicked, this, [this] { pick(std::nullopt); });
    choiceColumn->addWidget(m_parts.automatic);
    choiceColumn->addSpacing(m_look.automaticBelow);
    m_column->addWidget(choices);
    m_choices = choices;
    ControlRows::Source source;
    // The callbacks look the group up when they are called and keep no copy. The id serves as the
    // key, which syncSelection and countryRow compare with the model's ids.
    source.key = [this](qsizetype i) { return m_groups.at(i).id; };
    source.build = [this](qsizetype i) -> QWidget* { return buildRow(i); };
    source.update = [this](QWidget* row, qsizetype i) {
        static_cast<ServerRow*>(row)->setData(rowData(m_groups.at(i)));
    };
    source.item = [this](qsizetype i) { return ServerRow::readerItem(rowData(m_groups.at(i))); };
    ControlRows::Look rowsLook;
    rowsLook.near = m_look.nearRows;
    rowsLook.kept = m_look.keptRows;
    rowsLook.gap = m_look.spacing;
    m_list = new ControlRows(this, m_parts.scroll, m_choices, std::move(source), rowsLook, this);
    m_list->setChainAfter(m_parts.automatic);
    // A reader counts every choice, built or not: "1 of 31" on the automatic one.
    m_list->readAsList([] { return L(QStringLiteral("Серверы")); }, {m_parts.automatic});
    // The callback runs from a layout pass, after both m_list and m_rowsSpace are set; creating
    // the list later than this item's first layout would break it.
    m_rowsSpace = new RowsSpace([this] {
        // Each row has the column's spacing above it, the first one too.
        const QRect room = m_rowsSpace->geometry();
        m_list->setArea({room.x(), room.y() + m_look.spacing}, room.width());
    });
    choiceColumn->addItem(m_rowsSpace);
    m_column->addStretch(1);

    m_parts.scroll->setWidget(content);
    outer->addWidget(m_parts.scroll, 1);

    m_parts.toast = new RefreshToast;
    m_parts.toastLayer = new QuibTransitionLayer(m_parts.toast, this);
    m_parts.toastLayer->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The layer sits in no layout: it starts hidden, is raised above the scroll area, and gets its
    // position from placeToast.
    m_parts.toastLayer->setShownNow(false);
    m_parts.toastLayer->raise();

    // The platform's refresh commands, wherever the focus is in the window while the tab
    // shows; unlike the button they work during a refresh.
    RefreshKeys::add(
        this, [this] { startRefresh(); }, Qt::WindowShortcut);

    // A probe change needs both handlers: the info line depends on whether there are results, and
    // the rows show the ping and may change their order.
    const auto blocks = [this] { refreshBlocks(); };
    const auto rows = [this] { syncRows(); };
    connect(&model, &AppModel::tunnelChanged, this, blocks);
    connect(&model, &AppModel::vpnChanged, this, blocks);
    connect(&model, &AppModel::statusChanged, this, blocks);
    connect(&model, &AppModel::probeChanged, this, blocks);
    connect(&model, &AppModel::selectedChanged, this, blocks);
    connect(&model, &AppModel::profilesChanged, this, rows);
    connect(&model, &AppModel::probeChanged, this, rows);
    connect(&model, &AppModel::probingChanged, this, rows);
    connect(&model, &AppModel::sortedGroupsChanged, this, rows);
    // A pick moves the check mark only: the rows and their order stay.
    connect(&model, &AppModel::selectedChanged, this, &ServersView::syncSelection);
    connect(&LiteGraphics::shared(), &LiteGraphics::changed, this, &ServersView::placeToast);

    // No signal has arrived yet, so the first state is read from the model directly.
    refreshBlocks();
    syncRows();
}

ServersView::~ServersView()
{
    // As children of the view these would otherwise be deleted by the base destructor, after the
    // view's own members are gone. Deleting them here ends their waits while the view is still
    // whole.
    delete m_appearScope;
    delete m_toastScope;
}

QWidget* ServersView::buildToolbar()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(m_look.toolbarSide, m_look.toolbarPad, m_look.toolbarSide, m_look.toolbarPad);
    row->addWidget(
        new QuibTextLabel(L(QStringLiteral("Серверы")), QuibFont::title2(), QuibTextLabel::textRole, bar));
    row->addStretch(1);
    m_parts.refreshButton = new RefreshButton(bar);
    connect(m_parts.refreshButton, &QAbstractButton::clicked, this, &ServersView::startRefresh);
    row->addWidget(m_parts.refreshButton);
    return bar;
}

QWidget* ServersView::buildSpeedBlock(QWidget* parent)
{
    m_speedButton = new SpeedButton(m_model);
    FocusHold::keepNear(m_speedButton);
    m_speedButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_parts.speedSlot = m_speedButton;
    m_column->addWidget(m_parts.speedSlot);

    auto* info = new GlyphLine(QStringLiteral("info.circle"),
                               L(QStringLiteral("Скорость серверов проверяется при снятом туннеле")),
                               QuibFont::footnote(), QuibTextLabel::hintRole);
    m_parts.infoSlot = padBelow(info, m_look.noteBelow);
    m_parts.infoSlot->setParent(parent);
    m_column->addWidget(m_parts.infoSlot);
    return m_parts.infoSlot;
}

void ServersView::refreshBlocks()
{
    const bool connected = isConnected(m_model);
    const Status& s = m_model.status();
    m_parts.speedSlot->setVisible(!connected);
    // The hint takes the button's place while connected, but just until there are probe results to
    // show.
    m_parts.infoSlot->setVisible(connected && m_model.probe().isEmpty());

    // The note explains a switch made under the automatic choice, so a server picked by hand hides
    // it even if autoFrom is set.
    const bool autoNote = connected && !m_model.selected() && nonEmpty(s.autoFrom);
    if (autoNote) {
        const char* locale = isEnglishUI() ? "en_US" : "ru_RU";
        // A region without a known name is shown by its raw value, so the sentence does not start
        // with a gap.
        const QString region = regionnames::name(*s.autoFrom, locale).value_or(*s.autoFrom);
        m_parts.autoNote->setText(region + L(QStringLiteral(" не отвечала — включён автовыбор")));
    }
    m_parts.autoNote->setVisible(autoNote);

    const bool aiNote = connected && nonEmpty(s.aiExit);
    if (aiNote)
        m_parts.aiNote->setFullText(L(QStringLiteral("Нейросети")) + QStringLiteral(" · ") +
                                    plainTitle(*s.aiExit));
    m_parts.aiNote->setVisible(aiNote);
}

void ServersView::syncSelection()
{
    const std::optional<QString>& selected = m_model.selected();
    const auto mark = [](ServerRow* row, bool on) {
        // Rows whose mark is already right are left alone, so a pick normally touches two: the one
        // losing the mark and the one gaining it. Rows not built need nothing, as rowData reads
        // the selection when they are.
        if (row->data().selected == on)
            return;
        ServerRowData data = row->data();
        data.selected = on;
        row->setData(std::move(data));
    };
    mark(m_parts.automatic, !selected.has_value());
    for (const ControlRows::Built& row : m_list->built())
        mark(static_cast<ServerRow*>(row.widget), selected == row.key);
}

ServerRowData ServersView::rowData(const ServerGroup& group) const
{
    ServerRowData data;
    data.flag = plainFlag(group.id);
    data.title = plainTitle(group.id);
    // first() needs a group with at least one profile; an empty group must not get here. The first
    // profile alone decides whether the row says it is the user's own or gives the number of
    // servers.
    data.subtitle = group.profiles.first().own.value_or(false) ? QStringLiteral("своё")
                                                               : serversCount(group.profiles.size());
    data.selected = m_model.selected() == group.id;
    data.probe = m_model.groupProbe(group);
    return data;
}

void ServersView::syncRows()
{
    ServerRowData automatic = m_parts.automatic->data();
    automatic.selected = !m_model.selected().has_value();
    m_parts.automatic->setData(automatic);

    // The copy comes before setRows, whose callbacks index into it. Its order then stays fixed
    // until the next sync, even if the model sorts again.
    m_groups = m_model.sortedGroups();
    const qsizetype n = m_groups.size();
    // Every country row has a subtitle; a ping badge may make a row taller, so each place
    // is as tall as the tallest kind.
    ServerRowData sample;
    // A single space counts as a subtitle, since heightFor tests for an empty string, so the
    // second text line is measured.
    sample.subtitle = QStringLiteral(" ");
    const int plain = ServerRow::heightFor(sample);
    sample.probe = ProbeResult{};
    const int slot = std::max(plain, ServerRow::heightFor(sample));
    // An empty item takes no spacing of the column's: the room holds each row's own.
    const qint64 height = qint64(n) * (slot + m_look.spacing);
    m_rowsSpace->changeSize(0, int(std::min<qint64>(height, QWIDGETSIZE_MAX)), QSizePolicy::Minimum,
                            QSizePolicy::Fixed);
    // changeSize does not tell the layout that holds the item, so the inner layout, its widget and
    // the outer column are each marked for a new pass.
    m_choices->layout()->invalidate();
    m_choices->updateGeometry();
    m_column->invalidate();
    // Rows of groups still near the screen stay (a short list keeps all of them) and
    // follow their group; the others go.
    m_list->setRows(n, slot);
}

ServerRow* ServersView::buildRow(qsizetype index)
{
    const ServerGroup& group = m_groups.at(index);
    auto* row = new ServerRow(rowData(group), m_choices);
    // A row built while scrolling takes the list's present state at once. An entrance here would
    // make rows fade in as they come into view.
    row->setEntered(m_shown, 0, false, reduceMotion());
    // The click handler keeps the id and not the index, because the next sync may put another
    // group at that index.
    const QString id = group.id;
    connect(row, &QAbstractButton::clicked, this, [this, id] { pick(id); });
    return row;
}

qsizetype ServersView::builtRows() const
{
    return m_list->built().size();
}

QList<ServerRow*> ServersView::countryRows()
{
    QList<ServerRow*> rows;
    rows.reserve(m_groups.size());
    for (QWidget* row : m_list->widgets())
        rows.append(static_cast<ServerRow*>(row));
    return rows;
}

ServerRow* ServersView::countryRow(const QString& id)
{
    for (const ControlRows::Built& row : m_list->built())
        if (row.key == id)
            return static_cast<ServerRow*>(row.widget);
    // A group whose row is not built yet is found by its place, and the list is asked for that
    // widget. An id that no group has gives null.
    for (qsizetype i = 0; i < m_groups.size(); ++i)
        if (m_groups.at(i).id == id)
            return static_cast<ServerRow*>(m_list->widget(i));
    return nullptr;
}

void ServersView::pick(std::optional<QString> value)
{
    // The model's selection rule decides what changes: an equal value does nothing.
    m_model.setSelected(std::move(value));
    // The callback runs after the model has the new value, and also when the row picked was
    // already the current one.
    if (m_onPick)
        m_onPick();
}

bool ServersView::reduceMotion() const
{
    return DesktopProbes::shared().reduceMotion();
}

void ServersView::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    const bool reduce = reduceMotion();
    // The built rows alone are animated; others take m_shown in buildRow. The cap makes the
    // conversion to int fit, and setEntered limits the delay itself. The automatic row is not in
    // this list and stays visible through a replay.
    for (const ControlRows::Built& row : m_list->built())
        static_cast<ServerRow*>(row.widget)
            ->setEntered(shown, int(std::min<qsizetype>(row.index, 1 << 20)), true, reduce);
    Q_EMIT shownChanged(shown);
}

void ServersView::setRefreshing(bool refreshing)
{
    m_refreshing = refreshing;
    m_parts.refreshButton->setRefreshing(refreshing);
}

void ServersView::setToast(std::optional<QString> toast)
{
    if (toast == m_toast)
        return;
    m_toast = std::move(toast);
    // Dropping the scope cancels the wait of the previous text, which could otherwise hide the new
    // one too early. An equal text returns above and leaves the running wait as it is.
    delete m_toastScope;
    const bool lite = LiteGraphics::shared().value() || reduceMotion();
    const QuibTransition transition = QuibTransition::enterExit(lite, true);
    if (m_toast) {
        // The text has to be set before placeToast, which takes the size from the toast's
        // sizeHint.
        m_parts.toast->setText(*m_toast, *m_toast == failedText());
        placeToast();
        m_parts.toastLayer->raise();
        m_parts.toastLayer->setShown(true, transition,
                                     QuibTiming::spring(m_look.toastIn, m_look.toastInDamping));
        Announcer::shared().announce(*m_toast, m_parts.toast);
        // Each text stays for its own full time; a newer text starts the wait again.
        m_toastScope = new QObject(this);
        const QPointer<ServersView> self(this);
        const QPointer<QObject> scope = m_toastScope;
        m_sleeper(m_look.toastFor, m_toastScope, [self, scope] {
            if (self && scope)
                self->setToast(std::nullopt);
        });
    } else {
        // The toast widget keeps its last text, so there is still something to draw while it
        // leaves.
        m_parts.toastLayer->setShown(false, transition,
                                     QuibTiming::spring(m_look.toastOut, m_look.toastOutDamping));
    }
    Haptics::shared().request(Haptics::Kind::success);
    Q_EMIT toastChanged();
}

void ServersView::placeToast()
{
    // The toast is held inside the side padding, and the max keeps the limit from going negative
    // in a very narrow view. The large second number leaves the height practically unlimited.
    const QSize size =
        m_parts.toast->sizeHint().boundedTo(QSize(std::max(0, width() - 2 * m_look.sidePad), 1 << 20));
    // QRect::bottom() is the last row inside the rectangle: a toolbar 48 high at the top gives 47,
    // so the 1 leads to the first free row.
    const int top = m_toolbar->geometry().bottom() + 1 + m_look.toastTop;
    m_parts.toastLayer->setGeometry((width() - size.width()) / 2, top, size.width(), size.height());
}

void ServersView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeToast();
}

void ServersView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeToast();
    delete m_appearScope;
    m_appearScope = new QObject(this);
    // A QCoro task starts at once and runs on after the Task object is gone, so dropping it does
    // not stop the load. The fresh scope is what ties this run to the present showing.
    auto task = appear();
    Q_UNUSED(task);
}

void ServersView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Ends a pending appear without touching m_shown, so rows that have entered do not play again
    // when the view returns.
    delete m_appearScope;
}

QCoro::Task<> ServersView::appear()
{
    if (!m_model.profiles().isEmpty()) {
        setShown(true);
        co_return;
    }
    const QPointer<ServersView> self(this);
    const QPointer<QObject> scope = m_appearScope;
    co_await m_model.loadProfiles(false);
    // The view may have been destroyed, or hidden and perhaps shown again, during the load. In the
    // latter case the old scope is gone and the newer run does the work.
    if (!self || !scope)
        co_return;
    self->setShown(true);
}

void ServersView::startRefresh()
{
    auto task = refresh();
    Q_UNUSED(task);
}

QCoro::Task<> ServersView::refresh()
{
    const QPointer<ServersView> self(this);
    setRefreshing(true);
    // Success is judged below by the absence of a message, so an old one has to be cleared before
    // loading or it would count as a new failure.
    m_model.setMessage(std::nullopt);
    co_await m_model.loadProfiles(true);
    if (!self)
        co_return;
    setRefreshing(false);
    const bool failed = m_model.message().has_value();

    // Both counts are taken before the pause, so the toast reports what this refresh brought even
    // if the model changes meanwhile.
    const qsizetype countries = m_model.groups().size();
    const qint64 servers = m_model.groupedServers();

    if (failed) {
        // The list keeps what the model had; the rows do not play again.
        setToast(failedText());
        co_return;
    }
    setShown(false);
    {
        // The screen going away ends the pause early; the steps after it see that.
        const auto pause = std::make_unique<ScopedWait>(this);
        pause->start(m_sleeper, m_look.replayPause);
        // A wait that ended inside start() has already sent its signal; awaiting it now would
        // leave the coroutine hanging with the rows hidden.
        if (!pause->isOver())
            co_await qCoro(pause.get(), &ScopedWait::over);
    }
    if (!self)
        co_return;
    // The built rows were sent to hidden before the pause, so this plays their entrance again over
    // the new data.
    setShown(true);
    setToast(L(QStringLiteral("Обновлено:")) + QLatin1Char(' ') + countriesCount(countries) +
             QStringLiteral(", ") + serversCount(servers));
}
