#include "splitmodel.h"

#include "core/detach.h"
#include "core/l10n.h"
#include "design/kit/quiblist.h"
#include "design/kit/quiblistfeed.h"

#include <QPointer>

const QString SplitEntriesModel::siteNote = QStringLiteral("сайт");
const QString SplitEntriesModel::addressNote = QStringLiteral("адреса");
const QString SplitEntriesModel::removeFormat = QStringLiteral("Удалить %@");

namespace {
// A long list's rows and the steps to them, worked out on the list worker.
struct SplitShaped
{
    QList<SplitEntryRow> rows;
    QuibKeyedPlan plan;
};
} // namespace

SplitEntriesModel::SplitEntriesModel(bool service, QObject* parent)
    : QuibKeyedRows<SplitEntryRow>(parent), m_service(service)
{
}

bool SplitEntriesModel::shows(const QStringList& sites, const QStringList& addresses) const
{
    if (rowCount() != sites.size() + addresses.size())
        return false;
    for (int i = 0; i < rowCount(); ++i) {
        const bool cidr = i >= sites.size();
        if (row(i).cidr != cidr || row(i).text != (cidr ? addresses.at(i - sites.size()) : sites.at(i)))
            return false;
    }
    return true;
}

QList<SplitEntryRow> SplitEntriesModel::rowsOf(const QStringList& sites, const QStringList& addresses)
{
    QList<SplitEntryRow> next;
    next.reserve(sites.size() + addresses.size());
    QHash<QString, int> seen;
    seen.reserve(next.capacity());
    const auto append = [&](const QString& text, bool cidr) {
        // A site is known by its text (shared, not copied); an address, and a repeat of
        // an entry, by a text of its own.
        QString id = cidr ? text + u'\x1e' : text;
        if (const int repeat = seen[id]++)
            id += u'\x1f' + QString::number(repeat);
        next.append(SplitEntryRow{std::move(id), text, cidr});
    };
    for (const QString& s : sites)
        append(s, false);
    for (const QString& a : addresses)
        append(a, true);
    return next;
}

void SplitEntriesModel::set(const QStringList& sites, const QStringList& addresses)
{
    // Whatever an earlier list still being worked out would bring is out of date now.
    const quint64 want = ++m_want;
    // The entries shown already: one pass, no rows built.
    if (shows(sites, addresses)) {
        Q_EMIT changed();
        return;
    }
    if (sites.size() + addresses.size() < asideFrom) {
        m_rowUpdates += applyRows(rowsOf(sites, addresses));
        Q_EMIT changed();
        return;
    }
    detach(setAside(sites, addresses, want));
}

QCoro::Task<> SplitEntriesModel::setAside(QStringList sites, QStringList addresses, quint64 want)
{
    QPointer<SplitEntriesModel> self(this);
    ++m_pending;
    const quint64 generation = this->generation();
    // What the work reads goes with it and is let go of there, so nothing here holds the
    // rows shown while they change (see JournalModel::regroupAside).
    std::function<SplitShaped()> work = [sites = std::move(sites), addresses = std::move(addresses),
                                         shown = rows()]() mutable {
        const QList<SplitEntryRow> before = std::exchange(shown, {});
        SplitShaped out;
        out.rows = rowsOf(std::exchange(sites, {}), std::exchange(addresses, {}));
        out.plan = plan(before, out.rows);
        return out;
    };
    SplitShaped shaped = co_await QuibListFeed::run<SplitShaped>(QuibListFeed::asideFrom, std::move(work));
    if (!self)
        co_return;
    --m_pending;
    // A newer list was given meanwhile: it decides.
    if (want != m_want) {
        QuibListFeed::release(std::move(shaped));
        co_return;
    }
    m_rowUpdates += generation == this->generation() ? applyPlan(std::move(shaped.rows), shaped.plan)
                                                     : applyRows(std::move(shaped.rows));
    Q_EMIT changed();
}

QStringList SplitEntriesModel::texts() const
{
    QStringList out;
    out.reserve(rowCount());
    for (const SplitEntryRow& r : rows())
        out.append(r.text);
    return out;
}

QVariant SplitEntriesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const SplitEntryRow& r = row(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return r.text;
    case Qt::AccessibleTextRole:
        return m_service ? r.text : r.text + QStringLiteral(", ") + L(r.cidr ? addressNote : siteNote);
    case QuibList::keyRole:
        return r.id;
    case QuibList::actionsRole:
        return m_service ? QVariant() : QVariant(QStringList{L(removeFormat, {r.text})});
    default:
        return {};
    }
}
