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
    QList<SplitEntryRow> next;
    next.reserve(sites.size() + addresses.size());
    QHash<QString, int> seen;
    const auto append = [&](const QString& text, bool cidr) {
        QString id = (cidr ? u'c' : u'd') + text;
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
