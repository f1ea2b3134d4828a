#include "sitejournalview.h"

#include "core/account.h"
#include "core/core.h"
#include "core/detach.h"
#include "core/l10n.h"
#include "design/controls/quibbarbutton.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsrows.h"
#include "platform/sharedhelpers.h"
#include "design/kit/quiblist.h"
#include "journalgroup.h"
#include "journalmodel.h"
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
    : QWidget(parent), m_core(core)
{
    const ScreenLook look;
    m_model = new JournalModel(isEnglishUI(), this);
    m_painter = std::make_unique<JournalRows>(*m_model);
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
    connect(m_copyAll, &QAbstractButton::clicked, this, [this] { copy(text(visits()), L(copiedText)); });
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
    connect(m_search, &QLineEdit::textChanged, m_model, &JournalModel::setQuery);

    m_spinnerRow = new QWidget;
    auto* spinnerRow = new QHBoxLayout(m_spinnerRow);
    spinnerRow->setContentsMargins(0, look.spinnerTop, 0, 0);
    m_spinner = new SpinnerWheel(look.spinner);
    spinnerRow->addWidget(m_spinner, 0, Qt::AlignHCenter);
    column->addWidget(m_spinnerRow);
    m_empty = footnoteLine(QString());
    column->addWidget(m_empty);

    m_rows = new QuibList;
    m_rows->setAccessibleName(L(titleText));
    m_rows->setCopyable(true);
    m_rows->setRows(m_painter.get());
    m_rows->setModel(m_model);
    column->addWidget(m_rows);
    connect(m_rows, &QuibList::activated, this, &SiteJournalView::activate);
    connect(m_rows, &QuibList::copyRequested, this, &SiteJournalView::copyRow);
    connect(m_model, &JournalModel::changed, this, &SiteJournalView::refreshChrome);

    m_toast = new JournalToast(this);
    m_poll = new PollLoop(
        period, [this] { return load(); }, this);
    refreshChrome();
}

SiteJournalView::~SiteJournalView()
{
    // The rows' painter goes before the widgets do.
    m_rows->setModel(nullptr);
}

const std::optional<QList<SiteVisit>>& SiteJournalView::visits() const
{
    return m_model->visits();
}

bool SiteJournalView::failed() const
{
    return m_model->failed();
}

const QSet<QString>& SiteJournalView::open() const
{
    return m_model->open();
}

int SiteJournalView::rowUpdates() const
{
    return m_model->rowUpdates();
}

int SiteJournalView::siteRow(const QString& site) const
{
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (m_model->row(i).kind == JournalRow::Kind::site && m_model->row(i).site == site)
            return i;
    return -1;
}

void SiteJournalView::activate(int row)
{
    const JournalRow& r = m_model->row(row);
    if (r.kind == JournalRow::Kind::site)
        m_model->toggle(r.site);
    else
        copy(line(r.visit), std::nullopt);
}

void SiteJournalView::copyRow(int row)
{
    const JournalRow& r = m_model->row(row);
    if (r.kind == JournalRow::Kind::visit)
        copy(line(r.visit), std::nullopt);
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
    std::optional<QByteArray> body = co_await m_core.data(QStringLiteral("/api/history"), pollTimeout);
    if (!self)
        co_return;
    co_await m_model->take(std::move(body));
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
    m_model->clearAll();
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

QList<SiteJournalView::SiteGroup> SiteJournalView::groups() const
{
    return m_model->groups();
}

void SiteJournalView::refreshChrome()
{
    const std::optional<QList<SiteVisit>>& visits = m_model->visits();
    m_failure->setVisible(m_model->failed() && !visits);
    m_spinnerRow->setVisible(!visits && !m_model->failed());
    const bool empty = visits && m_model->groupCount() == 0;
    if (empty)
        m_empty->setText(L(SiteGrouping::normalizedQuery(m_model->query()).isEmpty() ? emptyText : notFoundText));
    m_empty->setVisible(empty);
    m_rows->setVisible(m_model->rowCount() > 0);
    const bool any = visits && !visits->isEmpty();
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
