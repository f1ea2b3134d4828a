#include "appsmodel.h"

#include "core/currenterror.h"
#include "core/trafficrecords.h"
#include "design/kit/quiblist.h"
#include "design/kit/quiblistfeed.h"

#include <QPointer>

#include <exception>

struct AppsModel::Read
{
    std::exception_ptr error;
    bool none = false;
    DesktopAppsBody body;
    QStringList keys, names, ids;
};

AppsGroupModel::AppsGroupModel(QString kind, QObject* parent)
    : QuibKeyedRows<AppRow>(parent), m_kind(std::move(kind))
{
}

QString AppsGroupModel::spoken(const DesktopApp& app)
{
    QStringList parts{app.name};
    const QString detail = AppsRules::detail(app);
    if (!detail.isEmpty())
        parts.append(detail);
    parts.append(app.direct ? QStringLiteral("включено") : QStringLiteral("выключено"));
    return parts.join(QStringLiteral(", "));
}

QVariant AppsGroupModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const AppRow& r = row(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return r.app.name;
    case Qt::AccessibleTextRole:
        return spoken(r.app);
    case Qt::CheckStateRole:
        return r.app.direct ? Qt::Checked : Qt::Unchecked;
    case QuibList::keyRole:
        return r.id;
    default:
        return {};
    }
}

AppsModel::AppsModel(QObject* parent) : QObject(parent) {}

AppsModel::~AppsModel() = default;

QString AppsModel::groupOf(const QString& kind)
{
    static const QString other = QStringLiteral("other");
    return AppsRules::kindTitle(kind) == AppsRules::kindTitle(other) ? other : kind;
}

QCoro::Task<AppsModel::Taken> AppsModel::take(QByteArray body, bool nullable)
{
    const qint64 ticket = ++m_tickets;
    // The same reply as the one shown: nothing to read.
    if (m_loaded && body == m_body) {
        m_applied = ticket;
        co_return Taken{};
    }
    QPointer<AppsModel> self(this);
    // Built before the co_await: g++ 12 destroys a temporary inside one twice.
    std::function<Read()> work = [body, nullable] {
        Read out;
        try {
            if (nullable) {
                auto maybe = decodeJson<std::optional<DesktopAppsBody>>(body);
                if (!maybe) {
                    out.none = true;
                    return out;
                }
                out.body = std::move(*maybe);
            } else {
                out.body = decodeJson<DesktopAppsBody>(body);
            }
        } catch (...) {
            out.error = std::current_exception();
            return out;
        }
        QHash<QString, int> seen;
        const qsizetype n = out.body.apps.size();
        out.keys.reserve(n);
        out.names.reserve(n);
        out.ids.reserve(n);
        for (const DesktopApp& a : std::as_const(out.body.apps)) {
            const int repeat = seen[a.id]++;
            out.keys.append(repeat ? a.id + u'\x1f' + QString::number(repeat) : a.id);
            out.names.append(a.name.toLower());
            out.ids.append(a.id.toLower());
        }
        return out;
    };
    const Read read = co_await QuibListFeed::run<Read>(body.size(), std::move(work));
    if (!self)
        co_return Taken{Outcome::stale, {}};
    if (read.error) {
        try {
            std::rethrow_exception(read.error);
        } catch (...) {
            co_return Taken{Outcome::failed, describeCurrentError()};
        }
    }
    if (read.none)
        co_return Taken{Outcome::none, {}};
    // Replies count in the order they came; one read faster must not be undone.
    if (ticket < m_applied)
        co_return Taken{Outcome::stale, {}};
    m_applied = ticket;
    apply(read, body);
    co_return Taken{};
}

void AppsModel::apply(const Read& read, const QByteArray& body)
{
    m_body = body;
    m_apps = read.body.apps;
    m_active = read.body.active;
    m_keys = read.keys;
    m_names = read.names;
    m_ids = read.ids;
    m_loaded = true;
    m_chosen = int(std::count_if(m_apps.cbegin(), m_apps.cend(), [](const DesktopApp& a) { return a.direct; }));
    regroup();
}

QStringList AppsModel::chosenIds() const
{
    return AppsRules::chosenIds(m_apps);
}

void AppsModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    const bool same = trimSpacesAndTabs(query).toLower() == trimSpacesAndTabs(m_query).toLower();
    m_query = query;
    if (!same)
        regroup();
}

void AppsModel::regroup()
{
    const QString q = trimSpacesAndTabs(m_query).toLower();
    QStringList kinds;
    QHash<QString, QList<AppRow>> rows;
    m_shownCount = 0;
    for (qsizetype i = 0; i < m_apps.size(); ++i) {
        if (!q.isEmpty() && !m_names.at(i).contains(q) && !m_ids.at(i).contains(q))
            continue;
        ++m_shownCount;
        const DesktopApp& app = m_apps.at(i);
        const QString kind = groupOf(app.kind);
        auto it = rows.find(kind);
        if (it == rows.end()) {
            kinds.append(kind);
            it = rows.insert(kind, {});
        }
        it->append(AppRow{m_keys.at(i), app});
    }
    // By title in code-point order, the trading group last.
    static const QString trading = QStringLiteral("trading");
    std::stable_sort(kinds.begin(), kinds.end(), [](const QString& a, const QString& b) {
        const bool at = a == trading, bt = b == trading;
        if (at != bt)
            return bt;
        return AppsRules::kindTitle(a) < AppsRules::kindTitle(b);
    });
    for (const QString& kind : std::as_const(kinds))
        if (!m_groups.contains(kind))
            m_groups.insert(kind, new AppsGroupModel(kind, this));
    for (AppsGroupModel* group : std::as_const(m_groups))
        m_rowUpdates += group->set(rows.take(group->kind()));
    m_kinds = kinds;
    Q_EMIT changed();
}
