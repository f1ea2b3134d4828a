/*
 * Keeps the journal of visits current and answers what the screen around it should show. The poll
 * loop drives load(), which fetches the history and hands the reply to the row model; the model's
 * change signal is passed on as this object's own. Clearing sends the request, empties the model
 * and loads again at once. The coroutines check that the object still exists after each wait
 * before they touch a member.
 */
#include "sitejournal.h"

#include "core/account.h"
#include "core/core.h"
#include "core/l10n.h"
#include "journalmodel.h"
#include "platform/bytes.h"
#include "platform/sharedhelpers.h"
#include "routes.h"
#include "screen/pollloop.h"

#include <QJsonObject>
#include <QPointer>

SiteJournal::SiteJournal(Core& core, QObject* parent)
    : QObject(parent), m_core(core), m_model(new JournalModel(isEnglishUI(), this)),
      m_poll(new PollLoop(
          period, [this] { return load(); }, this))
{
    connect(m_model, &JournalModel::changed, this, &SiteJournal::changed);
}

QString SiteJournal::line(const SiteVisit& v)
{
    QStringList parts;
    if (!v.host.isEmpty())
        parts.append(v.host);
    parts.append(v.addr + u':' + QString::number(v.port));
    parts.append(Routes::journalLabel(v.route));
    return parts.join(u' ');
}

// Each line has the same six columns. A visit without a time leaves the first one empty and a
// visit without a host gets a dash, so the rest stay aligned. No list at all gives an empty text.
QString SiteJournal::text(const std::optional<QList<SiteVisit>>& visits)
{
    QStringList lines;
    for (const SiteVisit& v : visits.value_or(QList<SiteVisit>{})) {
        const QString stamp =
            v.last ? v.last->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
        lines.append(QStringList{stamp, v.host.isEmpty() ? QStringLiteral("—") : v.host,
                                 v.addr + u':' + QString::number(v.port), Routes::journalLabel(v.route),
                                 QString::number(v.count), bytes(saturatingAdd(v.up, v.down))}
                         .join(u'\t'));
    }
    return lines.join(u'\n');
}

void SiteJournal::setSleeper(ScopedWait::Sleeper sleeper)
{
    m_poll->setSleeper(std::move(sleeper));
}

void SiteJournal::start()
{
    m_poll->start();
}

void SiteJournal::stop()
{
    m_poll->stop();
}

bool SiteJournal::polling() const
{
    return m_poll->running();
}

QCoro::Task<> SiteJournal::load()
{
    QPointer<SiteJournal> self(this);
    // The body is passed on even when it is absent, so the model learns of a failed poll too.
    std::optional<QByteArray> body = co_await m_core.data(Endpoints::history);
    if (!self)
        co_return;
    co_await m_model->take(std::move(body));
}

QCoro::Task<> SiteJournal::clear()
{
    QPointer<SiteJournal> self(this);
    const QJsonObject empty;
    try {
        co_await m_core.send<OkBody>(Endpoints::historyClear, empty);
    } catch (const std::exception&) {
        // A failed clear is silent: the next polls show what the service still holds.
    }
    if (!self)
        co_return;
    m_model->clearAll();
    co_await load();
}

// The row is not range-checked here or in lineAt(); SiteJournalView checks it before calling. A
// visit row returns its line and leaves the groups as they are.
std::optional<QString> SiteJournal::activate(int row)
{
    std::optional<QString> copied = lineAt(row);
    if (!copied)
        m_model->toggle(m_model->row(row).site);
    return copied;
}

std::optional<QString> SiteJournal::lineAt(int row) const
{
    const JournalRow& r = m_model->row(row);
    if (r.kind == JournalRow::Kind::visit)
        return line(r.visit);
    return std::nullopt;
}

int SiteJournal::siteRow(const QString& site) const
{
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (m_model->row(i).kind == JournalRow::Kind::site && m_model->row(i).site == site)
            return i;
    return -1;
}

SiteJournal::Shown SiteJournal::shown() const
{
    const std::optional<QList<SiteVisit>>& visits = m_model->visits();
    Shown out;
    // Failure and spinner both require that no visits are held, so a failed poll does not replace
    // a journal already on screen.
    out.failure = m_model->failed() && !visits;
    out.spinner = !visits && !m_model->failed();
    // A search of spaces and tabs alone counts as no search and gets the empty-journal text.
    if (visits && m_model->groupCount() == 0)
        out.empty = L(SiteGrouping::normalizedQuery(m_model->query()).isEmpty() ? emptyText : notFoundText);
    out.rows = m_model->rowCount() > 0;
    // Looks at the visits, not the groups, so copy and clear stay available when the search
    // matches nothing.
    out.actions = visits && !visits->isEmpty();
    return out;
}
