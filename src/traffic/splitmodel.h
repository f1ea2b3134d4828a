#pragma once
// The entries of the split-tunnelling screen as list rows, without widgets: a new list
// is applied as changes of the rows that differ, so an add or a removal in a long list
// moves only what it touches.

#include "design/kit/quibkeyedrows.h"

struct SplitEntryRow
{
    QString id; // the text and kind, told apart from an earlier equal entry
    QString text;
    bool cidr = false; // an address or range, else a site
    QString key() const { return id; }
    bool operator==(const SplitEntryRow&) const = default;
};

class SplitEntriesModel : public QuibKeyedRows<SplitEntryRow>
{
    Q_OBJECT
public:
    // `service`: the service's own entries, read by their text alone.
    explicit SplitEntriesModel(bool service, QObject* parent = nullptr);

    static const QString siteNote;
    static const QString addressNote;

    // Sites first, then addresses, each in the order given.
    void set(const QStringList& sites, const QStringList& addresses);
    QStringList texts() const;
    int rowUpdates() const { return m_rowUpdates; }

    QVariant data(const QModelIndex& index, int role) const override;

private:
    bool m_service;
    int m_rowUpdates = 0;
};
