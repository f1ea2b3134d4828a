#include "sitejournalview.h"

#include "core/account.h"
#include "core/core.h"
#include "core/detach.h"
#include "core/l10n.h"
#include "design/controls/quibbarbutton.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsrows.h"
#include "platform/sharedhelpers.h"
#include "journalgroup.h"
#include "journaltoast.h"
#include "screen/pollloop.h"
#include "routes.h"
#include "platform/bytes.h"
#include "screen/screenparts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLineEdit>
#include <QVBoxLayout>

SiteJournalView::SiteJournalView(Core& core, QWidget* parent)
    : QWidget(parent), m_core(core), m_english(isEnglishUI())
{
    const ScreenLook look;
    const JournalLook journal;
    m_frame = TitledFrame::fill(this, L(titleText));

    m_copyAll = new QuibBarButton;
    m_copyAll->setSymbol(QStringLiteral("doc.on.doc"));
    m_copyAll->setToolTip(L(copyAllText));
    m_copyAll->setAccessibleName(L(copyAllText));
    m_clear = new QuibBarButton;
    m_clear->setSymbol(QStringLiteral("trash"));
    m_clear->setToolTip(L(clearText));
    m_clear->setAccessibleName(L(clearText));
    m_frame->toolbar()->addWidget(m_copyAll);
    m_frame->toolbar()->addWidget(m_clear);
    connect(m_copyAll, &QAbstractButton::clicked, this, [this] { copy(text(m_visits), L(copiedText)); });
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        detach(clear());
    });

    QVBoxLayout* column = m_frame->column();
    m_failure = SettingsRows::errorText(failedText);
    column->addWidget(m_failure);
    auto* field = new CapsuleField(L(promptText));
    m_search = field->edit();
    m_search->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    column->addWidget(field);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& q) {
        m_query = q;
        rebuild();
    });

    m_spinnerRow = new QWidget;
    auto* spinnerRow = new QHBoxLayout(m_spinnerRow);
    spinnerRow->setContentsMargins(0, look.spinnerTop, 0, 0);
    m_spinner = new SpinnerWheel(look.spinner);
    spinnerRow->addWidget(m_spinner, 0, Qt::AlignHCenter);
    column->addWidget(m_spinnerRow);
    m_empty = footnoteLine(QString());
    column->addWidget(m_empty);

    m_list = new QWidget;
    m_listColumn = new QVBoxLayout(m_list);
    m_listColumn->setContentsMargins(0, 0, 0, 0);
    m_listColumn->setSpacing(journal.groupSpacing);
    column->addWidget(m_list);

    m_toast = new JournalToast(this);
    m_poll = new PollLoop(
        period, [this] { return load(); }, this);
    refreshChrome();
}

QString SiteJournalView::routeLabel(const QString& route)
{
    return Routes::journalLabel(route);
}

QColor SiteJournalView::routeColor(const std::optional<QString>& route)
{
    return Routes::color(route);
}

QString SiteJournalView::line(const SiteVisit& v)
{
    QStringList parts;
    if (!v.host.isEmpty())
        parts.append(v.host);
    parts.append(v.addr + u':' + QString::number(v.port));
    parts.append(routeLabel(v.route));
    return parts.join(u' ');
}

QString SiteJournalView::text(const std::optional<QList<SiteVisit>>& visits)
{
    QStringList lines;
    for (const SiteVisit& v : visits.value_or(QList<SiteVisit>{})) {
        const QString stamp =
            v.last ? v.last->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
        lines.append(QStringList{stamp, v.host.isEmpty() ? QStringLiteral("—") : v.host,
                                 v.addr + u':' + QString::number(v.port), routeLabel(v.route),
                                 QString::number(v.count), bytes(saturatingAdd(v.up, v.down))}
                         .join(u'\t'));
    }
    return lines.join(u'\n');
}

void SiteJournalView::setSleeper(NoticeWait::Sleeper sleeper)
{
    m_poll->setSleeper(sleeper);
    m_toast->setSleeper(std::move(sleeper));
}

bool SiteJournalView::polling() const
{
    return m_poll->running();
}

void SiteJournalView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_poll->start();
}

void SiteJournalView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_poll->stop();
    m_toast->dismiss();
}

QCoro::Task<> SiteJournalView::load()
{
    QPointer<SiteJournalView> self(this);
    const std::optional<QByteArray> body = co_await m_core.data(QStringLiteral("/api/history"), pollTimeout);
    if (!self)
        co_return;
    if (!body) {
        setVisits(m_visits, true);
        co_return;
    }
    try {
        HistoryBody reply = decodeHistory(*body);
        setVisits(reply.visits.value_or(QList<SiteVisit>{}), false);
    } catch (const DecodeError&) {
        setVisits(m_visits, true);
    }
}

QCoro::Task<> SiteJournalView::clear()
{
    QPointer<SiteJournalView> self(this);
    const QJsonObject empty;
    try {
        co_await m_core.send<OkBody>(QStringLiteral("POST"), QStringLiteral("/api/history/clear"), empty,
                                     clearTimeout);
    } catch (const std::exception&) {
        // A failed clear is silent: the next polls show what the service still holds.
    }
    if (!self)
        co_return;
    m_open.clear();
    setVisits(QList<SiteVisit>{}, m_failed);
    co_await load();
}

void SiteJournalView::copy(const QString& text, const std::optional<QString>& toast)
{
    QClipboard* board = QGuiApplication::clipboard();
    board->clear();
    board->setText(text);
    m_toast->showText(toast ? *toast : L(copiedPrefix) + text);
}

std::optional<QString> SiteJournalView::toast() const
{
    return m_toast->text();
}

void SiteJournalView::setVisits(std::optional<QList<SiteVisit>> visits, bool failed)
{
    const bool same = visits == m_visits;
    m_visits = std::move(visits);
    m_failed = failed;
    // An unchanged reply leaves every row as it is.
    if (!same) {
        m_dropHidden = true;
        rebuild();
    } else
        refreshChrome();
}

void SiteJournalView::toggle(const QString& site)
{
    if (m_open.contains(site))
        m_open.remove(site);
    else
        m_open.insert(site);
    rebuild();
}

QList<SiteJournalView::SiteGroup> SiteJournalView::groups() const
{
    return SiteGrouping::groups(m_visits.value_or(QList<SiteVisit>{}), m_query);
}

void SiteJournalView::rebuild()
{
    const QList<SiteGroup> list = groups();
    const bool searching = !SiteGrouping::normalizedQuery(m_query).isEmpty();
    QList<JournalGroup*> order;
    order.reserve(list.size());
    QSet<JournalGroup*> listed;
    for (const SiteGroup& g : list) {
        JournalGroup*& view = m_groupViews[g.site];
        if (!view) {
            view = new JournalGroup(m_list);
            connect(view, &JournalGroup::toggled, this, &SiteJournalView::toggle);
            connect(view, &JournalGroup::visitClicked, this,
                    [this](const SiteVisit& v) { copy(line(v), std::nullopt); });
        }
        if (view->setGroup(g, searching || m_open.contains(g.site), m_english))
            ++m_groupUpdates;
        order.append(view);
        listed.insert(view);
    }
    // Groups the search hides are kept, hidden, for when the query widens again; a new
    // list of visits drops them.
    for (auto it = m_groupViews.begin(); it != m_groupViews.end();) {
        if (listed.contains(it.value())) {
            ++it;
        } else if (m_dropHidden) {
            delete it.value();
            it = m_groupViews.erase(it);
        } else {
            it.value()->hide();
            ++it;
        }
    }
    m_dropHidden = false;
    // Put the views in order only when the order changed.
    if (order != m_order) {
        for (JournalGroup* view : std::as_const(order))
            m_listColumn->removeWidget(view);
        for (JournalGroup* view : std::as_const(order))
            m_listColumn->addWidget(view);
        m_order = std::move(order);
    }
    for (JournalGroup* view : std::as_const(m_order))
        view->show();
    refreshChrome();
}

void SiteJournalView::refreshChrome()
{
    m_failure->setVisible(m_failed && !m_visits);
    m_spinnerRow->setVisible(!m_visits && !m_failed);
    const bool empty = m_visits && m_order.isEmpty();
    if (empty)
        m_empty->setText(L(SiteGrouping::normalizedQuery(m_query).isEmpty() ? emptyText : notFoundText));
    m_empty->setVisible(empty);
    const bool any = m_visits && !m_visits->isEmpty();
    m_copyAll->setEnabled(any);
    m_clear->setEnabled(any);
}

QLineEdit* SiteJournalView::searchField() const
{
    return m_search;
}

bool SiteJournalView::failureShown() const
{
    return m_failure->isVisibleTo(this);
}

bool SiteJournalView::spinnerShown() const
{
    return m_spinnerRow->isVisibleTo(this);
}

QString SiteJournalView::emptyShown() const
{
    return m_empty->isVisibleTo(this) ? m_empty->text() : QString();
}

QList<JournalGroup*> SiteJournalView::groupViews() const
{
    return m_order;
}
