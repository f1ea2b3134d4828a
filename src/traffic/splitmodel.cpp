#include "splitmodel.h"

#include "core/l10n.h"
#include "design/kit/quiblist.h"

const QString SplitEntriesModel::siteNote = QStringLiteral("сайт");
const QString SplitEntriesModel::addressNote = QStringLiteral("адреса");

SplitEntriesModel::SplitEntriesModel(bool service, QObject* parent)
    : QuibKeyedRows<SplitEntryRow>(parent), m_service(service)
{
}

void SplitEntriesModel::set(const QStringList& sites, const QStringList& addresses)
{
    // The entries shown already: one pass, no rows built.
    if (rowCount() == sites.size() + addresses.size()) {
        bool same = true;
        for (int i = 0; i < rowCount() && same; ++i) {
            const bool cidr = i >= sites.size();
            same = row(i).cidr == cidr && row(i).text == (cidr ? addresses.at(i - sites.size()) : sites.at(i));
        }
        if (same)
            return;
    }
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
    m_rowUpdates += applyRows(std::move(next));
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
    default:
        return {};
    }
}
