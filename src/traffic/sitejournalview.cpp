/*
 * Builds the journal screen and connects its widgets to the SiteJournal that owns the data.
 * Showing the widget starts the polling and hiding it stops it; each change the journal reports
 * comes back through refresh(), which sets what is visible and enabled. Taps and copy requests on
 * the list are turned into clipboard text, and copy() is the one place that writes the clipboard
 * and raises the toast.
 */
#include "sitejournalview.h"

#include "core/detach.h"
#include "core/l10n.h"
#include "design/controls/quibbarbutton.h"
#include "design/kit/quiblist.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsrows.h"
#include "journalgroup.h"
#include "journalmodel.h"
#include "journaltoast.h"
#include "routes.h"
#include "screen/screenparts.h"
#include "sitejournal.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

SiteJournalView::SiteJournalView(Core& core, QWidget* parent)
    : QWidget(parent), m_journal(new SiteJournal(core, this))
{
    const ScreenLook look;
    Parts& ui = m_parts;
    JournalModel& model = m_journal->model();
    // The painter is built on the journal's model, so the journal has to exist first; the
    // initialiser list sees to that.
    m_painter = std::make_unique<JournalRows>(model);
    ui.frame = TitledFrame::fill(this, L(titleText));

    ui.copyAll = new QuibBarButton;
    ui.copyAll->setSymbol(QStringLiteral("doc.on.doc"));
    ui.copyAll->setToolTip(L(copyAllText));
    ui.copyAll->setAccessibleName(L(copyAllText));
    ui.clear = new QuibBarButton;
    ui.clear->setSymbol(QStringLiteral("trash"));
    ui.clear->setToolTip(L(clearText));
    ui.clear->setAccessibleName(L(clearText));
    ui.frame->toolbar()->addWidget(ui.copyAll);
    ui.frame->toolbar()->addWidget(ui.clear);
    // Reads the model's visits and not its rows, so visits in closed groups are copied as well.
    connect(ui.copyAll, &QAbstractButton::clicked, this,
            [this] { copy(SiteJournal::text(m_journal->model().visits()), L(copiedText)); });
    // clear() is a coroutine and a slot cannot await it, so it runs detached. It guards itself
    // against the journal being deleted meanwhile.
    connect(ui.clear, &QAbstractButton::clicked, this, [this] { detach(m_journal->clear()); });

    QVBoxLayout* column = ui.frame->column();
    ui.failure = SettingsRows::errorText(failedText);
    column->addWidget(ui.failure);
    auto* field = new CapsuleField(L(promptText));
    ui.search = field->edit();
    ui.search->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    column->addWidget(field);
    connect(ui.search, &QLineEdit::textChanged, &model, &JournalModel::setQuery);

    ui.spinner = new QWidget;
    auto* spinnerRow = new QHBoxLayout(ui.spinner);
    spinnerRow->setContentsMargins(0, look.spinnerTop, 0, 0);
    spinnerRow->addWidget(new SpinnerWheel(look.spinner), 0, Qt::AlignHCenter);
    column->addWidget(ui.spinner);
    ui.empty = footnoteLine(QString());
    column->addWidget(ui.empty);

    ui.rows = new QuibList;
    ui.rows->setAccessibleName(L(titleText));
    ui.rows->setCopyable(true);
    // A group opens and closes in this spring; a very large group jumps.
    ui.rows->setRowMotion(QuibTiming::spring(0.25, 1.0));
    ui.rows->setRows(m_painter.get());
    ui.rows->setModel(&model);
    column->addWidget(ui.rows);
    connect(ui.rows, &QuibList::activated, this, &SiteJournalView::activate);
    connect(ui.rows, &QuibList::copyRequested, this, &SiteJournalView::copyRow);
    connect(m_journal, &SiteJournal::changed, this, &SiteJournalView::refresh);

    ui.toast = new JournalToast(this);
    // No change has been signalled yet, so the first state of the widgets is set by hand.
    refresh();
}

// m_painter is a member and is destroyed right after this body, while the child widgets live on
// until the QWidget base destructor. Taking the model away first leaves the list no rows to draw
// through a painter that is gone.
SiteJournalView::~SiteJournalView()
{
    // The rows' painter goes before the widgets do.
    m_parts.rows->setModel(nullptr);
}

void SiteJournalView::activate(int row)
{
    if (row < 0 || row >= m_journal->model().rowCount())
        return;
    // Asked for before the toggle, because it applies to the change that follows. A visit row
    // changes no rows, so no animation is requested for it.
    if (m_journal->model().row(row).kind == JournalRow::Kind::site)
        m_parts.rows->animateNextChange();
    if (const std::optional<QString> line = m_journal->activate(row))
        copy(*line, std::nullopt);
}

void SiteJournalView::copyRow(int row)
{
    const JournalModel& model = m_journal->model();
    if (row < 0 || row >= model.rowCount())
        return;
    // A visit row passes no toast text, so the toast repeats the copied line itself.
    if (const std::optional<QString> line = m_journal->lineAt(row)) {
        copy(*line, std::nullopt);
        return;
    }
    // A site row copies its group: its visits as the journal's lines, newest first.
    const QString site = model.row(row).site;
    const JournalIndex& index = model.index();
    for (const JournalIndex::Group& group : index.groups) {
        if (group.site != site)
            continue;
        QList<SiteVisit> visits;
        visits.reserve(group.newest.size());
        // The group's newest list holds positions in index.visits, not visits. They are gathered
        // in that order because text() keeps the order it is given, and the group need not be
        // open.
        for (const int i : group.newest)
            visits.append(index.visits.at(i));
        copy(SiteJournal::text(visits), L(copiedText));
        return;
    }
}

QString SiteJournalView::routeLabel(const QString& route)
{
    return Routes::journalLabel(route);
}

QColor SiteJournalView::routeColor(const std::optional<QString>& route)
{
    return Routes::color(route);
}

void SiteJournalView::setSleeper(ScopedWait::Sleeper sleeper)
{
    // Both the journal and the toast need the sleeper, so the first gets a copy and only the last
    // use moves it.
    m_journal->setSleeper(sleeper);
    m_parts.toast->setSleeper(std::move(sleeper));
}

// Polling follows visibility: nothing else in this class starts or stops it, so a view that is
// never shown never begins to poll.
void SiteJournalView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_journal->start();
}

void SiteJournalView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_journal->stop();
    // A toast still up when the screen goes away would otherwise belong to a copy made before the
    // screen was left.
    m_parts.toast->dismiss();
}

void SiteJournalView::copy(const QString& text, const std::optional<QString>& toast)
{
    QClipboard* board = QGuiApplication::clipboard();
    board->clear();
    board->setText(text);
    m_parts.toast->showText(toast ? *toast : L(copiedPrefix) + text);
}

// Everything is derived afresh from shown(), so calling this more often than needed does no harm.
void SiteJournalView::refresh()
{
    const SiteJournal::Shown shown = m_journal->shown();
    const Parts& ui = m_parts;
    ui.failure->setVisible(shown.failure);
    ui.spinner->setVisible(shown.spinner);
    // The old text may stay in the label when there is nothing to say, since the label is then
    // hidden.
    if (!shown.empty.isEmpty())
        ui.empty->setText(shown.empty);
    ui.empty->setVisible(!shown.empty.isEmpty());
    ui.rows->setVisible(shown.rows);
    ui.copyAll->setEnabled(shown.actions);
    ui.clear->setEnabled(shown.actions);
}
