/*
 * Turns poll replies into list rows and rebuilds them when the search text or the open groups
 * change. take() has a job decode the reply into a JournalIndex, make rows from it and plan the
 * step from the rows shown; setQuery(), toggle() and clearAll() reach regroup(), which starts from
 * the index already held. Jobs work on copies taken when they are made, and the model's members
 * change after the job has come back. m_want ties both paths together: a result whose count is no
 * longer current is not shown.
 */
#include "journalmodel.h"

#include "core/detach.h"
#include "core/jsoncodec.h"
#include "core/l10n.h"
#include "design/controls/displaytext.h"
#include "design/kit/quiblist.h"
#include "design/kit/quiblistfeed.h"
#include "endpoint.h"
#include "platform/bytes.h"
#include "routes.h"

#include <QPointer>
#include <QThreadPool>

#include <limits>

namespace {
const QString dot = QStringLiteral(" · ");

// What the job made in take() hands back. While ok is false the other fields may be half filled,
// and take() returns without using them.
struct Read
{
    bool ok = false;
    bool same = false; // equal to the reply read before: nothing else was done
    ReplyDigest digest;
    // One digest per visit, in step with index.visits. It stays empty when the reply was decoded
    // whole, and the next reply then finds nothing to reuse.
    QList<ReplyDigest> parts;
    JournalIndex index;
    QList<JournalRow> rows;
    QuibKeyedPlan plan;
};

// What a regrouping job hands back. The plan leads from the rows copied into the job to these
// rows, so it fits only while the model still shows those.
struct Shaped
{
    QList<JournalRow> rows;
    QuibKeyedPlan plan;
};

// Searches and taps are grouped on a worker of their own: on the list worker they would
// wait behind the reading of a poll's reply, a long one for a large journal.
QThreadPool& regroupPool()
{
    static QThreadPool* const pool = Aside::newSerialPool();
    return *pool;
}

// The job is taken by value, so it belongs to the coroutine's frame and not to a caller that may
// be gone by the time it runs.
QCoro::Task<> startRegroup(std::function<void()> job)
{
    co_await Aside::startOn(regroupPool(), std::move(job));
}

// A group has exactly one site row, so an open group counts once however many visits it shows.
int groupsIn(const QList<JournalRow>& rows)
{
    return int(std::count_if(rows.begin(), rows.end(),
                             [](const JournalRow& r) { return r.kind == JournalRow::Kind::site; }));
}

// The visits of a reply and each one's site. A visit written as in the reply before is
// taken from there; the others are decoded together, as a reply of their own.
bool readVisits(const QByteArray& reply, const JournalIndex& before, const QList<ReplyDigest>& beforeParts,
                const QString& unnamed, Read& out)
{
    // The elements are views into the reply's bytes, so the reply has to outlive them.
    const std::optional<QList<QByteArrayView>> elements = arrayElements(reply, "visits");
    if (!elements) {
        // A reply that cannot be split is decoded whole. One that holds no visits gives an empty
        // index and still counts as read.
        QList<SiteVisit> visits = decodeHistory(reply).visits.value_or(QList<SiteVisit>{});
        out.index = JournalIndex::of(std::move(visits), unnamed);
        return true;
    }
    QHash<ReplyDigest, int> known;
    // A position in the digests means a visit only while both lists are equally long. After a
    // reply of three visits was decoded whole there are no digests, the sizes differ and
    // everything is decoded again.
    if (beforeParts.size() == before.visits.size()) {
        known.reserve(beforeParts.size());
        for (int i = 0; i < int(beforeParts.size()); ++i)
            known.insert(beforeParts.at(i), i);
    }
    const qsizetype n = elements->size();
    // Sized in advance, because reused and decoded visits are filled in at different times and
    // each has to land at its own place in the reply.
    QList<SiteVisit> visits(n);
    QStringList keys(n);
    out.parts.reserve(n);
    QList<qsizetype> fresh;
    // With A, B and C in the reply and B known, this becomes a reply of A and C, and fresh holds 0
    // and 2; the second visit decoded then goes to place 2.
    QByteArray unread = QByteArrayLiteral("{\"visits\":[");
    for (qsizetype i = 0; i < n; ++i) {
        const QByteArrayView element = elements->at(i);
        const ReplyDigest digest = replyDigest(element);
        out.parts.append(digest);
        const auto it = known.constFind(digest);
        if (it != known.cend()) {
            visits[i] = before.visits.at(*it);
            keys[i] = before.keys.at(*it);
            continue;
        }
        if (!fresh.isEmpty())
            unread += ',';
        unread += element;
        fresh.append(i);
    }
    if (!fresh.isEmpty()) {
        unread += "]}";
        const QList<SiteVisit> read = decodeHistory(unread).visits.value_or(QList<SiteVisit>{});
        // With a visit too few or too many the places in fresh no longer match, and visits would
        // land under the wrong sites. The whole reply is given up instead.
        if (read.size() != fresh.size())
            return false;
        // Keys are worked out from the fresh visits alone. That equals a full reading only as long
        // as a visit's key does not depend on its neighbours.
        const QStringList readKeys = SiteGrouping::siteKeys(read, unnamed);
        for (qsizetype k = 0; k < fresh.size(); ++k) {
            visits[fresh.at(k)] = read.at(k);
            keys[fresh.at(k)] = readKeys.at(k);
        }
    }
    out.index = JournalIndex::withKeys(std::move(visits), std::move(keys));
    return true;
}
} // namespace

JournalModel::JournalModel(bool english, QObject* parent)
    : QuibKeyedRows<JournalRow>(parent), m_english(english), m_unnamed(L(QStringLiteral("Без имени")))
{
}

JournalIndex JournalIndex::of(QList<SiteVisit> visits, const QString& unnamed)
{
    // The keys come first: the next line moves the visits away.
    QStringList keys = SiteGrouping::siteKeys(visits, unnamed);
    return withKeys(std::move(visits), std::move(keys));
}

// Needs a key for each visit, in the same order. Keys a, b, a give group a with visits 0 and 2,
// then group b with visit 1.
JournalIndex JournalIndex::withKeys(QList<SiteVisit> visits, QStringList keys)
{
    JournalIndex out;
    out.keys = std::move(keys);
    out.when.reserve(visits.size());
    // Maps a site to its position in out.groups and not to a pointer, since appending may move the
    // groups.
    QHash<QString, int> at;
    for (int i = 0; i < int(visits.size()); ++i) {
        const SiteVisit& v = visits.at(i);
        // The lowest value puts a visit without a time behind all dated ones when sorted newest
        // first.
        out.when.append(v.last ? v.last->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min());
        auto it = at.constFind(out.keys.at(i));
        if (it == at.cend()) {
            it = at.insert(out.keys.at(i), int(out.groups.size()));
            out.groups.append(Group{out.keys.at(i), {}, {}});
        }
        out.groups[*it].visits.append(i);
    }
    for (Group& g : out.groups) {
        g.newest = g.visits;
        // Times 5, 9, 5 for visits 0, 1, 2 give 1, 0, 2. An unstable sort could swap the two equal
        // ones from one reply to the next.
        std::stable_sort(g.newest.begin(), g.newest.end(),
                         [&](int a, int b) { return out.when.at(a) > out.when.at(b); });
    }
    out.visits = std::move(visits);
    return out;
}

// Static and fed by its arguments alone, so that jobs can call it on their copies away from the
// model.
QList<JournalRow> JournalModel::rowsOf(const JournalIndex& index, const QString& query,
                                       const QSet<QString>& open)
{
    const QString q = SiteGrouping::normalizedQuery(query);
    const bool searching = !q.isEmpty();
    const auto passes = [&](int v) { return !searching || SiteGrouping::passes(index.visits.at(v), q); };

    // The groups with a visit that passes, newest first; equal times in order of the
    // first visit that passes.
    struct Pick
    {
        int group;
        qint64 newest;
        int first;
    };
    QList<Pick> picks;
    picks.reserve(index.groups.size());
    for (int g = 0; g < int(index.groups.size()); ++g) {
        // Only visits that pass count for a group's place: with one at 100 that fails and one at
        // 40 that passes, the group ranks as 40. A group where first stays -1 is left out.
        Pick pick{g, std::numeric_limits<qint64>::min(), -1};
        for (const int v : index.groups.at(g).visits) {
            if (!passes(v))
                continue;
            if (pick.first < 0)
                pick.first = v;
            pick.newest = std::max(pick.newest, index.when.at(v));
        }
        if (pick.first >= 0)
            picks.append(pick);
    }
    // A visit belongs to one group, so first differs between picks and no two compare equal. The
    // order is therefore fixed without a stable sort.
    std::sort(picks.begin(), picks.end(), [](const Pick& a, const Pick& b) {
        return a.newest != b.newest ? a.newest > b.newest : a.first < b.first;
    });

    QList<JournalRow> rows;
    rows.reserve(picks.size());
    for (const Pick& pick : std::as_const(picks)) {
        const JournalIndex::Group& g = index.groups.at(pick.group);
        JournalRow site;
        site.id = g.site;
        site.site = g.site;
        // A search opens the groups it finds without touching `open`, so they fall back to their
        // former state once the query is empty.
        site.expanded = searching || open.contains(g.site);
        site.firstGroup = rows.isEmpty();
        site.lastInGroup = !site.expanded;
        // The totals cover the visits that pass, so under a search the summary speaks of what was
        // found and not of the whole site.
        for (const int v : g.visits) {
            if (!passes(v))
                continue;
            const SiteVisit& visit = index.visits.at(v);
            site.connections = saturatingAdd(site.connections, visit.count);
            site.bytes = saturatingAdd(site.bytes, saturatingAdd(visit.up, visit.down));
            ++site.visitCount;
            if (!site.routes.contains(visit.route))
                site.routes.append(visit.route);
        }
        rows.append(site);
        if (!site.expanded)
            continue;
        int place = 0;
        for (const int v : g.newest) {
            if (!passes(v))
                continue;
            JournalRow visit;
            visit.kind = JournalRow::Kind::visit;
            // Numbered by place among the visits shown: a.org with two visits gives "a.org\n0" and
            // "a.org\n1". When a newer visit arrives it takes place 0, the others move down one,
            // and the one new id is at the end.
            visit.id = g.site + u'\n' + QString::number(place++);
            visit.site = g.site;
            visit.visit = index.visits.at(v);
            rows.append(std::move(visit));
        }
        // A picked group has at least one visit that passes, so this is a visit row and never the
        // site row.
        rows.last().lastInGroup = true;
    }
    return rows;
}

QString JournalModel::rowTitle(const JournalRow& row)
{
    if (row.kind == JournalRow::Kind::site)
        return displayableText(row.site);
    return displayableText(row.visit.host.isEmpty() ? row.visit.addr : row.visit.host);
}

QString JournalModel::visitDetail(const SiteVisit& v)
{
    QString out = endpointText(v.host, v.addr, v.port, v.network);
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

// Worked out from the index on each call and not from the rows, so it already follows a new query
// while the rows for it are still being made.
QList<SiteGrouping::SiteGroup> JournalModel::groups() const
{
    return SiteGrouping::groups(m_index.visits, m_index.keys, m_query);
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
    case QuibList::expandedRole:
        // A visit row answers with an invalid value, which tells "cannot be opened" apart from
        // "closed".
        return site ? QVariant(r.expanded) : QVariant();
    case Qt::DisplayRole:
        return rowTitle(r);
    case Qt::AccessibleTextRole:
        return data(index, Qt::DisplayRole);
    case Qt::AccessibleDescriptionRole: // moves with every poll: read, never announced
        return site ? summary(r).text() : visitDetail(r.visit);
    default:
        return {};
    }
}

void JournalModel::postToRegrouping(std::function<void()> job)
{
    regroupPool().start(std::move(job));
}

void JournalModel::show(QList<JournalRow> rows, const QuibKeyedPlan* plan)
{
    // Counted before the rows are moved into the model on the next line.
    m_groupCount = groupsIn(rows);
    m_rowUpdates += plan ? applyPlan(std::move(rows), *plan) : applyRows(std::move(rows));
    Q_EMIT changed();
}

void JournalModel::regroup()
{
    // Raised before any branch, so that a round already running finds its count outdated and its
    // rows are dropped.
    ++m_want;
    if (m_bodySize < QuibListFeed::asideFrom) {
        show(rowsOf(m_index, m_query, m_open));
        return;
    }
    // One round at a time. Three keystrokes during a round set the same flag, and a single further
    // round runs with the last query.
    if (m_busy) {
        m_again = true;
        return;
    }
    // A QCoro task runs at once up to its first wait, so m_busy is set before this returns and the
    // next call sees it.
    detach(regroupAside());
}

QCoro::Task<> JournalModel::regroupAside()
{
    QPointer<JournalModel> self(this);
    m_busy = true;
    do {
        // Cleared before the copies are taken: a change after this point sets it again and gets a
        // round of its own.
        m_again = false;
        const quint64 want = m_want, generation = this->generation();
        // What the work reads goes with it and is let go of there: nothing here holds the
        // rows shown, so they can be changed in place, and a replaced index dies aside.
        std::function<Shaped()> work = [index = m_index, query = m_query, open = m_open,
                                        shown = rows()]() mutable {
            const JournalIndex from = std::exchange(index, {});
            const QList<JournalRow> before = std::exchange(shown, {});
            Shaped out;
            out.rows = rowsOf(from, query, open);
            out.plan = plan(before, out.rows);
            return out;
        };
        // The model may be destroyed during the wait, so no member is touched before self is
        // checked.
        Shaped shaped = co_await Aside::run<Shaped>(QuibListFeed::asideFrom, std::move(work), &startRegroup);
        if (!self)
            co_return;
        // Rows for an older state are dropped: a newer round follows, or the rows were
        // brought up to date meanwhile.
        if (want == m_want)
            show(std::move(shaped.rows), generation == this->generation() ? &shaped.plan : nullptr);
        else
            QuibListFeed::release(std::move(shaped));
    } while (m_again);
    // Nothing is awaited between the check of m_again and this line, so no regroup() can slip in
    // between and be forgotten.
    m_busy = false;
}

void JournalModel::setQuery(const QString& query)
{
    // Returns before m_want grows, so setting the same text again does not discard work under way.
    if (query == m_query)
        return;
    m_query = query;
    regroup();
}

void JournalModel::toggle(const QString& site)
{
    // Sites stay in m_open when their visits leave the journal, so a group that comes back later
    // is open again.
    if (m_open.contains(site))
        m_open.remove(site);
    else
        m_open.insert(site);
    regroup();
}

void JournalModel::clearAll()
{
    m_open.clear();
    JournalIndex old = std::exchange(m_index, JournalIndex{});
    // m_visits becomes an empty list and not nullopt: the journal counts as read and empty.
    QuibListFeed::release(std::make_pair(std::move(old), std::exchange(m_visits, QList<SiteVisit>{})));
    // Without a digest the next reply is read even if it equals the one from before the clear. The
    // parts go too, as they must match the index.
    m_digest.reset();
    m_parts.clear();
    m_bodySize = 0;
    regroup();
}

QCoro::Task<> JournalModel::take(std::optional<QByteArray> body)
{
    if (!body) {
        // A failed poll raises the flag and leaves the visits and rows as they were.
        m_failed = true;
        Q_EMIT changed();
        co_return;
    }
    QPointer<JournalModel> self(this);
    const QByteArray reply = *body;
    for (;;) {
        // Before anything is shown every reply is read, whatever it is equal to.
        const std::optional<ReplyDigest> last = m_visits ? m_digest : std::nullopt;
        // want tells whether the rows will still be right, generation whether the plan will still
        // fit. If a regrouping begun earlier lands during the wait, want stays equal but the rows
        // shown have changed: the new rows are good, their plan is not.
        const quint64 want = m_want, generation = this->generation();
        // Built before the co_await: g++ 12 destroys a temporary inside one twice. The rows
        // shown and the index before go with the work and are let go of there (see
        // regroupAside).
        std::function<Read()> work = [reply, last, before = m_index, beforeParts = m_parts, query = m_query,
                                      unnamed = m_unnamed, open = m_open, shown = rows()]() mutable {
            const QList<JournalRow> rowsBefore = std::exchange(shown, {});
            const JournalIndex was = std::exchange(before, {});
            const QList<ReplyDigest> wasParts = std::exchange(beforeParts, {});
            Read out;
            out.digest = replyDigest(reply);
            if (last && *last == out.digest) {
                out.ok = out.same = true;
                return out;
            }
            try {
                if (!readVisits(reply, was, wasParts, unnamed, out))
                    return out;
            } catch (const DecodeError&) {
                // ok is still false here, which take() reports as a failed poll.
                return out;
            }
            out.ok = true;
            out.rows = rowsOf(out.index, query, open);
            out.plan = plan(rowsBefore, out.rows);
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
        if (read.same) {
            // Told apart from a reply that another one replaced meanwhile: read it after all.
            if (m_digest != last || !m_visits)
                continue;
            // An equal reply after a failed poll: the rows are already right, and only the flag
            // has to go.
            if (m_failed) {
                m_failed = false;
                Q_EMIT changed();
            }
            co_return;
        }
        m_failed = false;
        // Digest, parts, index and visits are replaced with no wait in between, so the copies for
        // a later job match each other.
        m_digest = read.digest;
        m_parts = std::move(read.parts);
        m_bodySize = reply.size();
        // The old index is freed aside; the visits list shares the new index's.
        JournalIndex old = std::exchange(m_index, std::move(read.index));
        std::optional<QList<SiteVisit>> oldVisits = std::exchange(m_visits, m_index.visits);
        QuibListFeed::release(std::make_pair(std::move(old), std::move(oldVisits)));
        // A search or a tap while the reply was read: group what arrived under the new state.
        if (want != m_want) {
            QuibListFeed::release(std::move(read.rows));
            regroup();
            co_return;
        }
        // Outdates a regrouping that still works on the index just replaced; its rows would bring
        // the older visits back.
        ++m_want;
        show(std::move(read.rows), generation == this->generation() ? &read.plan : nullptr);
        co_return;
    }
}
