#pragma once
// The entries of the split-tunnelling screen as list rows, without widgets: a new list
// is applied as changes of the rows that differ, so an add or a removal in a long list
// moves only what it touches. A long list's rows and changes are worked out on the list
// worker and applied when they are ready; only the latest list given is ever applied.

#include "design/kit/quibkeyedrows.h"

#include <QCoroTask>

struct SplitEntryRow
{
    QString id; // the text and kind, told apart from an earlier equal entry
    QString text;
    bool cidr = false; // an address or range, else a site
    QString key() const { return id; }
    bool operator==(const SplitEntryRow&) const = default;
};

class SplitEntriesModel final : public QuibKeyedRows<SplitEntryRow>
{
    Q_OBJECT
public:
    // `service`: the service's own entries, read by their text alone.
    explicit SplitEntriesModel(bool service, QObject* parent = nullptr);

    // Lists from this many entries on are compared on the list worker.
    static constexpr qsizetype asideFrom = 2000;

    static const QString siteNote;
    // The own rows' one action, the delete button's: "Удалить" and the entry's text.
    static const QString removeFormat;
    static const QString addressNote;

    // Sites first, then addresses, each in the order given. A short list is applied at
    // once; a long one when the list worker has compared it with the rows shown.
    void set(const QStringList& sites, const QStringList& addresses);
    // The rows of a list, as set() makes them. Pure: safe on any thread.
    static QList<SplitEntryRow> rowsOf(const QStringList& sites, const QStringList& addresses);
    QStringList texts() const;
    int rowUpdates() const { return m_rowUpdates; }
    // True while a long list is being compared away from the GUI thread.
    bool busy() const { return m_pending > 0; }

    QVariant data(const QModelIndex& index, int role) const override;

Q_SIGNALS:
    // The rows changed, or a list came to nothing new: views may show or hide the list.
    void changed();

private:
    bool shows(const QStringList& sites, const QStringList& addresses) const;
    QCoro::Task<> setAside(QStringList sites, QStringList addresses, quint64 want);

    bool m_service;
    int m_rowUpdates = 0;
    // Counts the lists given: rows worked out for an older one are dropped.
    quint64 m_want = 0;
    int m_pending = 0; // lists being worked out aside
};
