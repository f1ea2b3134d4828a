#include "journalmodel.h"

#include "core/jsoncodec.h"
#include "core/l10n.h"
#include "design/kit/quiblist.h"
#include "design/kit/quiblistfeed.h"
#include "platform/bytes.h"
#include "routes.h"

#include <QPointer>

namespace {
const QString dot = QStringLiteral(" · ");

struct Read
{
    bool ok = false;
    QList<SiteVisit> visits;
    QStringList keys;
    QList<JournalRow> rows;
};

int groupsIn(const QList<JournalRow>& rows)
{
    return int(std::count_if(rows.begin(), rows.end(),
                             [](const JournalRow& r) { return r.kind == JournalRow::Kind::site; }));
}
} // namespace

JournalModel::JournalModel(bool english, QObject* parent)
    : QuibKeyedRows<JournalRow>(parent), m_english(english), m_unnamed(L(QStringLiteral("Без имени")))
{
}

QList<JournalRow> JournalModel::rowsOf(const QList<SiteVisit>& visits, const QStringList& keys, const QString& query,
                                       const QSet<QString>& open)
{
    const QList<SiteGrouping::SiteGroup> groups = SiteGrouping::groups(visits, keys, query);
    const bool searching = !SiteGrouping::normalizedQuery(query).isEmpty();
    QList<JournalRow> rows;
    rows.reserve(groups.size());
    for (const SiteGrouping::SiteGroup& g : groups) {
        JournalRow site;
        site.id = g.site;
        site.site = g.site;
        site.expanded = searching || open.contains(g.site);
        site.firstGroup = rows.isEmpty();
        site.lastInGroup = !site.expanded;
        site.connections = g.connections();
        site.bytes = g.bytes();
        site.visitCount = g.visits.size();
        site.routes = g.routes();
        rows.append(site);
        if (!site.expanded)
            continue;
        const QList<SiteVisit> ordered = SiteGrouping::orderedVisits(g.visits);
        for (qsizetype i = 0; i < ordered.size(); ++i) {
            JournalRow visit;
            visit.kind = JournalRow::Kind::visit;
            visit.id = g.site + u'\n' + QString::number(i);
            visit.site = g.site;
            visit.lastInGroup = i + 1 == ordered.size();
            visit.visit = ordered.at(i);
            rows.append(visit);
        }
    }
    return rows;
}

QString JournalModel::visitDetail(const SiteVisit& v)
{
    QString out;
    if (!v.host.isEmpty())
        out += v.addr;
    out += u':' + QString::number(v.port);
    if (v.network == QLatin1String("udp"))
        out += QStringLiteral(" · UDP");
    out += dot + Routes::journalLabel(v.route) + dot + QString::number(v.count) + dot +
           bytes(saturatingAdd(v.up, v.down));
    if (v.last)
        out += dot + v.last->toLocalTime().toString(QStringLiteral("HH:mm:ss"));
    return out;
}

SiteGrouping::Summary JournalModel::summary(const JournalRow& row) const
{
    return SiteGrouping::summary(row.connections, row.bytes, row.routes, row.visitCount, m_english);
}

QList<SiteGrouping::SiteGroup> JournalModel::groups() const
{
    return SiteGrouping::groups(m_visits.value_or(QList<SiteVisit>{}), m_keys, m_query);
}

QVariant JournalModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const JournalRow& r = row(index.row());
    const bool site = r.kind == JournalRow::Kind::site;
    switch (role) {
    case QuibList::keyRole:
        return r.key();
    case Qt::DisplayRole:
        return site ? r.site : (r.visit.host.isEmpty() ? r.visit.addr : r.visit.host);
    case Qt::AccessibleTextRole:
        return site ? r.site + QStringLiteral(", ") + summary(r).text()
                    : data(index, Qt::DisplayRole).toString() + QStringLiteral(", ") + visitDetail(r.visit);
    default:
        return {};
    }
}

void JournalModel::show(QList<JournalRow> rows)
{
    m_groupCount = groupsIn(rows);
    m_rowUpdates += applyRows(std::move(rows));
    Q_EMIT changed();
}

void JournalModel::regroup()
{
    show(rowsOf(m_visits.value_or(QList<SiteVisit>{}), m_keys, m_query, m_open));
}

void JournalModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    regroup();
}

void JournalModel::toggle(const QString& site)
{
    if (m_open.contains(site))
        m_open.remove(site);
    else
        m_open.insert(site);
    regroup();
}

void JournalModel::clearAll()
{
    m_open.clear();
    m_visits = QList<SiteVisit>{};
    m_keys.clear();
    m_body.clear();
    regroup();
}

QCoro::Task<> JournalModel::take(std::optional<QByteArray> body)
{
    if (!body) {
        m_failed = true;
        Q_EMIT changed();
        co_return;
    }
    if (m_visits && *body == m_body) {
        if (m_failed) {
            m_failed = false;
            Q_EMIT changed();
        }
        co_return;
    }
    QPointer<JournalModel> self(this);
    const QByteArray reply = *body;
    const QString query = m_query, unnamed = m_unnamed;
    const QSet<QString> open = m_open;
    // Built before the co_await: g++ 12 destroys a temporary inside one twice.
    std::function<Read()> work = [reply, query, unnamed, open] {
        Read out;
        try {
            out.visits = decodeHistory(reply).visits.value_or(QList<SiteVisit>{});
        } catch (const DecodeError&) {
            return out;
        }
        out.ok = true;
        out.keys = SiteGrouping::siteKeys(out.visits, unnamed);
        out.rows = rowsOf(out.visits, out.keys, query, open);
        return out;
    };
    Read read = co_await QuibListFeed::run<Read>(reply.size(), std::move(work));
    if (!self)
        co_return;
    if (!read.ok) {
        m_failed = true;
        Q_EMIT changed();
        co_return;
    }
    m_failed = false;
    m_body = reply;
    m_visits = std::move(read.visits);
    m_keys = std::move(read.keys);
    // A search or a tap while the reply was read: group what arrived under the new state.
    if (query != m_query || open != m_open)
        regroup();
    else
        show(std::move(read.rows));
}
