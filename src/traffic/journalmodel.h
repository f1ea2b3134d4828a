#pragma once
// The journal as list rows, without widgets: each group's site row and, while the group
// is open, its visits newest first. A poll's reply is compared with the last one by digest
// and read (off the GUI thread when large), only its visits not in the reply before
// decoded, into rows that are applied as changes; a search or a
// tap on a site regroups the visits already read, with each visit's site worked out once
// per reply.

#include "core/replydigest.h"
#include "design/kit/quibkeyedrows.h"
#include "sitegrouping.h"

#include <QCoroTask>
#include <QSet>

#include <functional>
#include <optional>

struct JournalRow
{
    enum class Kind { site, visit };
    Kind kind = Kind::site;
    QString id; // the site, or the site and the visit's place in its group
    QString site;
    bool expanded = false;    // site rows: the group is open
    bool firstGroup = false;  // no gap above the first group
    bool lastInGroup = false; // the group's shape ends under this row
    // Site rows: the group's totals for its summary line.
    qint64 connections = 0, bytes = 0, visitCount = 0;
    QStringList routes;
    SiteVisit visit; // visit rows

    QString key() const { return id; }
    bool operator==(const JournalRow&) const = default;
};

// A reply once read: the visits, and per site its visits in the service's order and
// newest first, worked out once per reply so that a keystroke only filters and sums.
struct JournalIndex
{
    struct Group
    {
        QString site;
        QList<int> visits; // in the service's order
        QList<int> newest; // newest first; equal times in the service's order
    };
    QList<SiteVisit> visits;
    QStringList keys;    // each visit's site
    QList<qint64> when;  // each visit's last time (ms), or the lowest value without one
    QList<Group> groups; // in order of first appearance

    static JournalIndex of(QList<SiteVisit> visits, const QString& unnamed);
    // The same, with each visit's site already known.
    static JournalIndex withKeys(QList<SiteVisit> visits, QStringList keys);
};

class JournalModel final : public QuibKeyedRows<JournalRow>
{
    Q_OBJECT
public:
    explicit JournalModel(bool english, QObject* parent = nullptr);

    // Rows of the visits grouped under `query`, with the groups in `open` opened.
    static QList<JournalRow> rowsOf(const JournalIndex& index, const QString& query,
                                    const QSet<QString>& open);
    // The detail line of a visit row, as one text.
    static QString visitDetail(const SiteVisit& visit);
    // A row's first line as drawn and read: the site, or the visit's host (else address),
    // without the control characters or direction overrides a service may send.
    static QString rowTitle(const JournalRow& row);
    SiteGrouping::Summary summary(const JournalRow& row) const;

    const std::optional<QList<SiteVisit>>& visits() const { return m_visits; }
    const JournalIndex& index() const { return m_index; }
    bool failed() const { return m_failed; }
    const QString& query() const { return m_query; }
    const QSet<QString>& open() const { return m_open; }
    QList<SiteGrouping::SiteGroup> groups() const;
    int groupCount() const { return m_groupCount; }
    // Rows that took new content since the model was made.
    int rowUpdates() const { return m_rowUpdates; }
    // True while rows for the latest reply, query or open groups are being worked out
    // away from the GUI thread (a long journal only).
    bool busy() const { return m_busy; }
    // Runs `job` on the worker that searches and taps are grouped on, after what it was
    // given before; nobody waits for it.
    static void postToRegrouping(std::function<void()> job);

    void setQuery(const QString& query);
    void toggle(const QString& site);
    // After a clear: an empty journal, every group closed.
    void clearAll();
    // One poll's outcome: the body of a 2xx answer, or none for a failed poll.
    QCoro::Task<> take(std::optional<QByteArray> body);

    QVariant data(const QModelIndex& index, int role) const override;

Q_SIGNALS:
    void changed();

private:
    // The rows are made again: at once for a short journal, else on the list worker.
    void regroup();
    QCoro::Task<> regroupAside();
    // `plan`, when given, was made against the rows of this generation.
    void show(QList<JournalRow> rows, const QuibKeyedPlan* plan = nullptr);

    bool m_english;
    QString m_unnamed;
    std::optional<QList<SiteVisit>> m_visits;
    JournalIndex m_index;
    // The reply read last, and each of its visits as written, by digest: a reply equal to
    // it is let go of unread, and a changed one reads only its new visits.
    std::optional<ReplyDigest> m_digest;
    QList<ReplyDigest> m_parts;
    qsizetype m_bodySize = 0;
    bool m_failed = false;
    QString m_query;
    QSet<QString> m_open;
    int m_groupCount = 0;
    int m_rowUpdates = 0;
    // Counts changes of what the rows are made from (reply, query, open groups): rows
    // worked out for an older count are dropped.
    quint64 m_want = 0;
    bool m_busy = false;  // rows are being worked out aside
    bool m_again = false; // and what they are made from changed meanwhile
};
